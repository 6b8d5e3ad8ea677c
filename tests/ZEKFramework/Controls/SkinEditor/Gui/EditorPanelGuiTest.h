// A window on the program's own X server showing one editor panel of the
// editor's skin, driven by real input through XTEST: the editor skin's tables
// and control skins, plus a top-level control "main" (class
// "Test.EditorHost") whose only child "panel" is the panel class under test,
// loaded as an application description so the control factory builds the
// panel and its children exactly as the editor skin describes them.
#pragma once

#include "../EditorSkinTestSupport.h"
#include "Support/Gui/Pixels.h"
#include "Support/Gui/SkinWindowTest.h"
#include "Support/Gui/WindowLoop.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/Factory/SkinTestFolder.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/Controls/ControlsLibrary.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"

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

class EditorPanelGuiTest : public SkinWindowTest {
protected:
    // The editor skin's window colour.
    static constexpr std::uint32_t kWindowColour = 0xEEF1F5;

    // Builds and shows the window with the panel of panelClass; returns once
    // it has the focus.
    void OpenPanel(const std::string& panelClass, int width, int height)
    {
        const RCPtr<LControlFactory> factory = MakeEditorPanelFactory(mFolder, panelClass, width, height);
        ASSERT_TRUE(factory);
        OpenWindowFrom(factory, WString(u"main"), width + 16, height + 16);
        ASSERT_FALSE(HasFatalFailure());
        mWindow->Show(true);
        // Input counts once the window has the focus and its first picture:
        // the host's margin in the editor's window colour.
        const ZEK::Test::PixelRect margin{0, 0, width + 16, 4};
        ASSERT_TRUE(RunUntil([&] { return mWindow->HasFocus() && Solid(margin, kWindowColour); }));
    }

    template <class T>
    RCPtr<T> PanelAs() const
    {
        return RCPtr<T>::Downcast(ConstCastRawPointer(Root()->GetRootControl())->GetChild(WString(u"panel")));
    }

    // Runs the event loop, the application clock following the wall clock
    // (timed openings move with it), until done says so; false after 10 s.
    template <class Done>
    bool RunUntil(const Done& done)
    {
        return SkinWindowTest::RunUntil([&] {
            mApp->now += 16;
            return done();
        });
    }

    // Clicks the middle of control once it is shown.
    template <class T>
    void ClickOn(const RCPtr<T>& control)
    {
        ASSERT_TRUE(control);
        ASSERT_TRUE(RunUntil([&] { return control->GetRect().width > 0 && control->GetRect().height > 0; }));
        const PointDouble origin = control->GetPositionInRoot();
        MoveTo(ZEK::Test::PixelRect{static_cast<int>(origin.x + control->GetRect().width / 2),
                                    static_cast<int>(origin.y + control->GetRect().height / 2), 1, 1});
        mInput->Click();
    }

    SkinTestFolder mFolder;
};

} // namespace ZEK::Testing
