// The skin editor's generated application skin loaded into a control factory
// that knows the framework's and the editor's classes, with a headless test
// application around it: a test builds a dialog or panel from it and looks at
// its children.
#pragma once

#include "EditorSkinTestSupport.h"
#include "Support/FakeWindowServices.h"
#include "Support/Narrow.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace ZEK::Testing {

// The generated editor skin as a JSON document, prepared and read as the
// application skin "Framework.Skinning".
struct EditorSkinDocument {
    // The generated document; an empty one when it cannot be read.
    static nlohmann::json Load() { return EditorSkinJson(); }

    // Every control skin the document refers to and does not define (the
    // framework controls' skins that the editor skin has not got yet) is
    // added as a plain one; a numeric up-down's with its three children.
    static void AddStandInSkins(nlohmann::json& document)
    {
        std::set<std::pair<std::string, std::string>> defined;
        std::set<std::pair<std::string, std::string>> used;
        for (const nlohmann::json& control : document["controls"]) {
            defined.emplace(control["class"], control["skin"]);
        }
        const std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& list) {
            for (const nlohmann::json& sub : list) {
                used.emplace(sub["class"], sub["skin"]);
            }
        };
        collect(document["subControls"]);
        for (const nlohmann::json& control : document["controls"]) {
            if (control.contains("subControls")) {
                collect(control["subControls"]);
            }
        }
        // Any sub-control's layout, moved and resized.
        const nlohmann::json layout = document["subControls"].at(0)["layout"];
        const auto part = [&](const char* name, const char* cls, int x, int w) {
            nlohmann::json sub = {{"name", name}, {"class", cls}, {"skin", "Std"}, {"storage", "internal"}};
            sub["layout"] = layout;
            sub["layout"]["xPlacement"]["position"]["reference"] = "client";
            sub["layout"]["yPlacement"]["position"]["reference"] = "client";
            sub["layout"]["xPlacement"]["position"]["absOffset"] = x;
            sub["layout"]["yPlacement"]["position"]["absOffset"] = 0;
            sub["layout"]["xPlacement"]["size"]["absOffset"] = w;
            sub["layout"]["yPlacement"]["size"]["absOffset"] = 20;
            return sub;
        };
        if (used.count({"Framework.NumericUpDown", "Std"}) != 0) {
            used.emplace("Framework.TextBox", "Std");
            used.emplace("Framework.Button", "Std");
        }
        for (const auto& [cls, skin] : used) {
            if (defined.count({cls, skin}) != 0) {
                continue;
            }
            nlohmann::json standIn = {{"class", cls}, {"skin", skin}, {"lookList", {"FS.window"}}};
            if (cls == "Framework.NumericUpDown") {
                standIn["subControls"] = {part("textBox", "Framework.TextBox", 0, 60),
                                          part("buttonUp", "Framework.Button", 60, 16),
                                          part("buttonDown", "Framework.Button", 76, 16)};
            }
            document["controls"].push_back(standIn);
        }
    }

    // Adds a top-level control name of class cls (its skin "Std"), w x h, so
    // that a panel class can be built as the root of a window.
    static void AddTopLevel(nlohmann::json& document, const char* name, const char* cls, int w, int h)
    {
        nlohmann::json top = document["subControls"].at(0);
        top["name"] = name;
        top["class"] = cls;
        top["skin"] = "Std";
        top.erase("stringTable");
        top["layout"]["xPlacement"]["size"]["absOffset"] = w;
        top["layout"]["yPlacement"]["size"]["absOffset"] = h;
        document["subControls"].push_back(top);
    }

    static ConstRCPtr<LAppSkin> Read(const nlohmann::json& document)
    {
        JsonSkinStorage::ExternalControlMap externals;
        JsonSkinStorage reader(WString(ZEK_EDITOR_SKIN_FOLDER), document, externals);
        return reader.ReadAppSkinFile(WString(u"Framework.Skinning"));
    }

    // A factory that knows the framework's and the editor's classes and
    // holds skin as its description's one skin (it builds from a skin only
    // while it holds a description).
    static RCPtr<LControlFactory> MakeFactory(const ConstRCPtr<LAppSkin>& skin)
    {
        RCPtr<LControlFactory> factory(new LControlFactory(WString(u"EditorSkinTests")));
        RegisterControlsLibrary(*factory);
        RegisterSkinEditorLibrary(*factory);
        LApplicationDescriptor::AppSkinList skins;
        skins.Add(ConstCastRCPtr(skin));
        factory->SetApplicationDescriptor(LApplicationDescriptor::Create(WString(u"EditorSkinTests"), skins));
        factory->SetCurrentAppSkin(0);
        return factory;
    }
};

class EditorSkinWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        mDocument = EditorSkinDocument::Load();
        ASSERT_FALSE(mDocument.is_null()) << "the editor skin is generated before the tests";
        EditorSkinDocument::AddStandInSkins(mDocument);
        mSkin = EditorSkinDocument::Read(mDocument);
        ASSERT_TRUE(mSkin);
        mFactory = EditorSkinDocument::MakeFactory(mSkin);
        mApplication = new TestApplication(mFactory);
    }

    static ConstRCPtr<LAppSkin> ReadSkin(const nlohmann::json& document) { return EditorSkinDocument::Read(document); }

    // The control at the path of child names below parent; empty when a
    // step is missing.
    static RCPtr<LControl> Find(const RCPtr<LControl>& parent, const std::vector<std::string>& path)
    {
        return FindBelow(parent, path);
    }

    void TearDown() override
    {
        for (const ConstRCPtr<LRootWindow>& root : mRoots) {
            ConstCastRawPointer(root)->SetRootControl(nullptr);
        }
        mRoots.clear();
        for (const ConstRCPtr<LControl>& control : mMade) {
            ConstCastRawPointer(control)->ReleaseCircularReferences();
        }
        mMade.clear();
        mApplication = nullptr;
        mFactory = nullptr;
    }

    // The top-level control name of the editor skin in a root window of its
    // own, cast to T; empty when it cannot be made.
    template <class T>
    RCPtr<T> MakeWindow(const char* name)
    {
        // With (stand-in) window services, so that a dialog can run modally.
        const ConstRCPtr<LRootWindow> root = LRootWindow::Create(new FakeWindowServices());
        const ConstRCPtr<LControl> top = mFactory->CreateControlByName(WString(name), root, mSkin);
        if (top) {
            ConstCastRawPointer(root)->SetRootControl(top);
            mRoots.push_back(root);
            mMade.push_back(top);
        }
        return RCPtr<T>::Downcast(RCPtr<LControl>(ConstCastRCPtr(top)));
    }

    // A panel of the editor skin's class cls (skin "Std"), w x h, as the
    // top control of a root window of its own, cast to T.
    template <class T>
    RCPtr<T> MakePanel(const char* cls, int w, int h)
    {
        nlohmann::json document = mDocument;
        EditorSkinDocument::AddTopLevel(document, "panelUnderTest", cls, w, h);
        const ConstRCPtr<LAppSkin> skin = EditorSkinDocument::Read(document);
        const ConstRCPtr<LRootWindow> root = LRootWindow::Create();
        const ConstRCPtr<LControl> made = mFactory->CreateControlByName(WString(u"panelUnderTest"), root, skin);
        if (made) {
            mMade.push_back(made);
        }
        return RCPtr<T>::Downcast(RCPtr<LControl>(ConstCastRCPtr(made)));
    }

    RCPtr<LControlFactory> mFactory;
    RCPtr<TestApplication> mApplication;
    nlohmann::json mDocument;
    ConstRCPtr<LAppSkin> mSkin;
    std::vector<ConstRCPtr<LControl>> mMade;
    std::vector<ConstRCPtr<LRootWindow>> mRoots;
};

} // namespace ZEK::Testing
