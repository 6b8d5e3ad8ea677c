// The description of a test window holding one editor panel, made from the
// editor's generated skin (its tables and control skins): the root control
// "main" (class "Test.Window", 400 x 300) holds the panel "panel" of a
// given class, or a plain panel of a given name that holds it.
#pragma once

#include "EditorSkinTestSupport.h"
#include "Support/NotificationCounter.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/Controls/SkinnedWindow.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

namespace ZEK::Testing {

constexpr int kEditorPanelWidth = 380;
constexpr int kEditorPanelHeight = 200;

// The description text; edit, when given, may change the class skins first.
inline std::string EditorPanelDescription(const WChar* panelClass, const char* hostName = nullptr,
                                          const std::function<void(nlohmann::json&)>& edit = nullptr)
{
    const nlohmann::json& skin = EditorSkinJson();
    nlohmann::json controls = skin.at("controls");
    const std::string panel =
        Control("panel", ToUtf8(WString(panelClass)), "Std", 0, 0, kEditorPanelWidth, kEditorPanelHeight);
    std::string windowChildren = panel;
    if (hostName) {
        controls.push_back({{"class", "Framework.Panel"},
                            {"skin", "Test.Host"},
                            {"lookList", {"FS.window"}},
                            {"subControls", {nlohmann::json::parse(panel)}}});
        windowChildren = Control(hostName, "Framework.Panel", "Test.Host", 0, 0, kEditorPanelWidth, kEditorPanelHeight);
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
    return description.dump();
}

// The panel "panel" of the window's root control root as T, inside the host
// hostName when one is given; null when absent or of another class.
template <class T>
RCPtr<T> EditorPanelOf(const ConstRCPtr<LControl>& root, const char* hostName = nullptr)
{
    RCPtr<LControl> holder = ConstCastRCPtr(root);
    if (holder && hostName) {
        holder = holder->GetChild(WString(hostName));
    }
    return RCPtr<T>(holder ? dynamic_cast<T*>(holder->GetChild(WString(u"panel")).Get()) : nullptr);
}

} // namespace ZEK::Testing
