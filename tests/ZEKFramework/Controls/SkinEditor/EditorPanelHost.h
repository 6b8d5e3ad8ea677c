// The editor's generated skin with one editor panel in a host window: the
// skin's tables and control skins, plus a top-level control "main" (class
// "Test.EditorHost") whose only child "panel" is the panel class under test.
// Loaded as an application description, so the control factory builds the
// panel and its children exactly as the editor skin describes them.
#pragma once

#include "EditorSkinTestSupport.h"
#include "Support/FakeWindowServices.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace ZEK::Testing {

// The description of the host of panelClass (skin "Std"), the panel at
// (8, 8) of width x height in a window 16 pixels larger.
inline std::string EditorPanelHostDescription(const std::string& panelClass, int width, int height)
{
    const nlohmann::json& skin = EditorSkinJson();
    const auto place = [](int position, int size) {
        const nlohmann::json none = {{"reference", "self"}, {"relOffset", 0}, {"absOffset", 0}};
        return nlohmann::json{
            {"position",
             {{"anchor", 0}, {"docked", false}, {"reference", "client"}, {"relOffset", 0}, {"absOffset", position}}},
            {"size", {{"reference", "self"}, {"relOffset", 0}, {"absOffset", size}}},
            {"minSize", none},
            {"maxSize", none}};
    };
    const auto control = [&](const std::string& name, const std::string& cls, int x, int y, int w, int h) {
        return nlohmann::json{{"name", name},
                              {"class", cls},
                              {"skin", "Std"},
                              {"storage", "internal"},
                              {"layout",
                               {{"clip", true},
                                {"zOrder", 0},
                                {"lOrder", 0},
                                {"tabStop", 0},
                                {"visible", true},
                                {"xPlacement", place(x, w)},
                                {"yPlacement", place(y, h)}}}};
    };
    nlohmann::json description = {{"name", "EditorPanelHost"}, {"locales", {9}}};
    for (const char* table : {"colorizers", "parts", "nonClientLists", "looks", "controls", "font"}) {
        description[table] = skin.at(table);
    }
    description["controls"].push_back({{"class", "Test.EditorHost"},
                                       {"skin", "Std"},
                                       {"lookList", {"FS.window"}},
                                       {"subControls", {control("panel", panelClass, 8, 8, width, height)}}});
    description["skins"] = {
        {{"name", "Skin1"}, {"subControls", {control("main", "Test.EditorHost", 0, 0, width + 16, height + 16)}}}};
    return description.dump();
}

// A control factory with the host of panelClass (written to folder) loaded
// and the framework's and the editor's classes registered; null on failure.
inline RCPtr<LControlFactory> MakeEditorPanelFactory(const SkinTestFolder& folder, const std::string& panelClass,
                                                     int width, int height)
{
    folder.Write("Application.dsc", EditorPanelHostDescription(panelClass, width, height));
    const RCPtr<LControlFactory> factory(new LControlFactory(WString(u"EditorPanelHost")));
    const bool made = factory->LoadApplication(folder.Folder(), 9) >= 0 &&
                      factory->RegisterControlClass(WString(u"Test.EditorHost"), &LControl::Create<LControl>) == S_OK &&
                      RegisterControlsLibrary(*factory) == S_OK && RegisterSkinEditorLibrary(*factory) == S_OK;
    return made ? factory : RCPtr<LControlFactory>();
}

// A headless window holding one editor panel; the application clock is the
// test's.
class EditorPanelWindow : public ::testing::Test {
protected:
    void Open(const std::string& panelClass, int width, int height)
    {
        mFactory = MakeEditorPanelFactory(mFolder, panelClass, width, height);
        ASSERT_TRUE(mFactory);
        mApp = new TestApplication(mFactory);
        mApp->now = 100000;
        mServices = new FakeWindowServices();
        mServices->clientSize = PointT<std::int32_t>(width + 16, height + 16);
        mWindow = ConstCastRCPtr(LRootWindow::Create(ConstRCPtr<IWindowOSServices>(mServices.Get())));
        mApp->AddRootWindow(mWindow);
        ASSERT_EQ(mWindow->CreateRootControl(WString(u"main")), S_OK);
        ASSERT_TRUE(mWindow->GetRootControl());
    }

    void TearDown() override
    {
        LNotificationCenterManager::GetDefaultNotificationCenter()->DiscardQueued();
        if (mWindow) {
            mApp->RemoveRootWindow(mWindow);
            mWindow->ReleaseCircularReferences();
        }
        mWindow = nullptr;
        mServices = nullptr;
        mApp = nullptr;
        mFactory = nullptr;
    }

    // The panel under test as T; null when it is no T.
    template <class T>
    RCPtr<T> Panel() const
    {
        return RCPtr<T>::Downcast(ConstCastRawPointer(mWindow->GetRootControl())->GetChild(WString(u"panel")));
    }

    // Runs idle passes on the application clock until timed openings and
    // closings have ended (they move a pixel per millisecond).
    void Settle()
    {
        for (int i = 0; i < 10; ++i) {
            mApp->now += 1000;
            mWindow->ProcessIdle(true);
        }
    }

    SkinTestFolder mFolder;
    RCPtr<LControlFactory> mFactory;
    RCPtr<TestApplication> mApp;
    RCPtr<FakeWindowServices> mServices;
    RCPtr<LRootWindow> mWindow;
};

} // namespace ZEK::Testing
