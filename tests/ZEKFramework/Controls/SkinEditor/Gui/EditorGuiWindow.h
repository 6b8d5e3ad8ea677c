// A window on the program's own X server whose root control is built from
// the generated editor skin, driven by real input through XTEST.
#pragma once

#include "../EditorSkinTestSupport.h"
#include "ListRows.h"
#include "Support/Gui/SkinWindowTest.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/JsonSkinStorage/JsonSkinStorage.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>

// Only the keysym names; Xlib's macros would break the headers above.
#include <X11/keysym.h>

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

class EditorGuiWindow : public SkinWindowTest {
protected:
    // Builds and shows a window of width x height whose root control is the
    // editor skin's top-level control name; panelClass, when given, is the
    // class of a panel added to the skin as that top-level control.
    void OpenWindow(const char* name, const char* panelClass, std::int32_t width, std::int32_t height)
    {
        nlohmann::json document = EditorSkinDocument::Load();
        ASSERT_FALSE(document.is_null());
        EditorSkinDocument::AddStandInSkins(document);
        if (panelClass) {
            EditorSkinDocument::AddTopLevel(document, name, panelClass, width, height);
        }
        OpenWindowFrom(EditorSkinDocument::MakeFactory(EditorSkinDocument::Read(document)), WString(name), width,
                       height);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(ShowAndWait([] { return true; }));
    }

    RCPtr<LControl> Top() const { return ConstCastRCPtr(Root()->GetRootControl()); }

    // The control holding the capture; null also once a click closed the window.
    ConstRCPtr<LControl> CaptureControl() const
    {
        return mWindow->GetRootWindow() ? mWindow->GetRootWindow()->GetCaptureControl() : nullptr;
    }

    // Moves the pointer to the middle of control (the rectangles of it and
    // its ancestors placed in their parents' client areas).
    void PointAt(const LControl& control)
    {
        double x = control.GetRect().width / 2;
        double y = control.GetRect().height / 2;
        for (const LControl* c = &control; c; c = c->GetParent().Get()) {
            if (c->GetParent()) {
                x += c->GetRect().x;
                y += c->GetRect().y;
            }
        }
        mInput->MoveTo(static_cast<ZEK::Test::XWindowId>(mWindow->GetSystemWindowId()),
                       static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }

    // Clicks control, pressed until the window has seen the press (a control
    // took the capture), then released until the capture is given up. False
    // when either did not arrive.
    ::testing::AssertionResult ClickOn(const LControl& control)
    {
        PointAt(control);
        mInput->Press();
        if (!RunUntil([&] { return static_cast<bool>(CaptureControl()); })) {
            mInput->Release();
            return ::testing::AssertionFailure() << "the press did not arrive";
        }
        mInput->Release();
        if (!RunUntil([&] { return !CaptureControl(); })) {
            return ::testing::AssertionFailure() << "the release did not arrive";
        }
        return ::testing::AssertionSuccess();
    }

    // Opens the drop-down of combo with a click and clicks its row; false
    // when the list did not open or close with that row selected.
    ::testing::AssertionResult ChooseRow(const LComboBox& combo, std::int32_t row)
    {
        return ChooseComboRow(
            combo, row,
            [&](const LControl& control) {
                PointAt(control);
                mInput->Click();
            },
            [&](const auto& done) { return RunUntil(done); });
    }

    // Clicks a text field, selects all its text and types keys over it.
    ::testing::AssertionResult TypeOver(const LControl& field, std::initializer_list<unsigned long> keys)
    {
        if (::testing::AssertionResult clicked = ClickOn(field); !clicked) {
            return clicked;
        }
        mInput->TapKey(XK_Home);
        mInput->TapKey(XK_End, ZEK::Test::kShift);
        for (const unsigned long key : keys) {
            mInput->TapKey(key);
        }
        return ::testing::AssertionSuccess();
    }
};

} // namespace ZEK::Testing
