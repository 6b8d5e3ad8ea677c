// A headless window holding one editor panel built by the control factory
// from the editor's generated skin (its tables and control skins), with the
// controls library and the editor's classes registered. The panel is
// "main"'s child "panel", or sits inside a host panel of a given name.
//
// Control skins the generated skin does not provide yet (the combo box, the
// numeric up-down and their parts) come from the controls' test skins, so
// the panels' own children are what is tested.
#pragma once

#include "ZEKFramework/Controls/ComboSkin.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorLibrary.h"
#include "ZEKFramework/Controls/SkinnedWindow.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace ZEK::Testing {

class EditorPanelWindow : public SkinnedWindow {
protected:
    static constexpr int kPanelWidth = 380;
    static constexpr int kPanelHeight = 200;

    // The generated editor skin document.
    static nlohmann::json EditorSkin()
    {
        std::ifstream file(std::string(ZEK_EDITOR_SKIN_FOLDER) + "/Framework.Skinning.appskin");
        return nlohmann::json::parse(file);
    }

    // Builds the window with the panel of panelClass named "panel"; with a
    // host name, inside a plain panel of that name.
    // edit, when given, may change the class skins before the load.
    void BuildPanel(const WChar* panelClass, const char* hostName = nullptr,
                    const std::function<void(nlohmann::json&)>& edit = nullptr)
    {
        const nlohmann::json skin = EditorSkin();
        nlohmann::json controls = skin.at("controls");
        std::set<std::pair<std::string, std::string>> present;
        for (const nlohmann::json& entry : controls) {
            present.emplace(entry.at("class").get<std::string>(), entry.at("skin").get<std::string>());
        }
        const std::string numeric =
            SkinText::Class("Framework.NumericUpDown", SkinText::Looks(1, "FS.field"),
                            Control("textBox", "Framework.TextBox", "Std", 0, 0, 60, 22) + ", " +
                                Control("buttonUp", "Framework.Button", "Std", 60, 0, 16, 11) + ", " +
                                Control("buttonDown", "Framework.Button", "Std", 60, 11, 16, 11));
        for (nlohmann::json& entry :
             nlohmann::json::parse("[" + ComboSkin::Classes("FS.field") + ", " + numeric + "]")) {
            if (present.emplace(entry.at("class").get<std::string>(), entry.at("skin").get<std::string>()).second) {
                controls.push_back(std::move(entry));
            }
        }

        const std::string panel = Control("panel", ToUtf8(WString(panelClass)), "Std", 0, 0, kPanelWidth, kPanelHeight);
        std::string windowChildren = panel;
        if (hostName) {
            controls.push_back({{"class", "Framework.Panel"},
                                {"skin", "Test.Host"},
                                {"lookList", {"FS.window"}},
                                {"subControls", {nlohmann::json::parse(panel)}}});
            windowChildren = Control(hostName, "Framework.Panel", "Test.Host", 0, 0, kPanelWidth, kPanelHeight);
        }
        controls.push_back({{"class", "Test.Window"},
                            {"skin", "Std"},
                            {"lookList", {"FS.window"}},
                            {"subControls", nlohmann::json::parse("[" + windowChildren + "]")}});
        if (edit) {
            edit(controls);
        }
        const nlohmann::json description = {
            {"name", "EditorPanelsTest"},
            {"locales", {9}},
            {"colorizers", skin.at("colorizers")},
            {"parts", skin.at("parts")},
            {"nonClientLists", skin.at("nonClientLists")},
            {"looks", skin.at("looks")},
            {"controls", controls},
            {"skins",
             {{{"name", "Skin1"},
               {"subControls", {nlohmann::json::parse(Control("main", "Test.Window", "Std", 0, 0, 400, 300))}}}}}};
        Open(u"EditorPanelsTest", description.dump());
    }

    void BeforeMain() override { ASSERT_EQ(RegisterSkinEditorLibrary(*mFactory), S_OK); }

    // The panel as T, inside its host when there is one.
    template <class T>
    RCPtr<T> Panel(const char* hostName = nullptr) const
    {
        RCPtr<LControl> holder = ConstCastRawPointer(mWindow->GetRootControl());
        if (hostName) {
            holder = holder->GetChild(WString(hostName));
        }
        return RCPtr<T>(holder ? dynamic_cast<T*>(holder->GetChild(WString(u"panel")).Get()) : nullptr);
    }
};

} // namespace ZEK::Testing
