// A small skin for the drop-down controls' tests: combo boxes whose list
// (rows 20 high, a vertical bar) hangs below the face unclipped, an
// editable form with a text box on the face, and the classes they need.
#pragma once

#include "SkinText.h"

#include <string>

namespace ZEK::Testing::ComboSkin {

constexpr int kRowHeight = 20;

using namespace SkinText;

// The drop-down list: as wide as the combo, below it, not clipped by it.
inline std::string List(const std::string& className = "Framework.ListBox", const std::string& skin = "Combo")
{
    return Child("listBox", className, Axis(Ref("parent", 0, 0, 0), Ref("parent", 1, 0)),
                 Axis(Ref("parent", 1, 0, 0), Ref("self", 0, 100)), 0, skin, "", false);
}

inline std::string ListClass(const std::string& className, const std::string& rowClass, const std::string& skin,
                             int looks = 1, const char* look = "T.grey", const std::string& rowSkin = "Std")
{
    return Class(className, Looks(looks, look),
                 SkinText::TemplateRow(rowClass, kRowHeight, 0, rowSkin) + ", " + SkinText::VerticalBar(), skin);
}

// The classes: "Framework.ComboBox" and "Framework.ComboTextBox" (skin
// "Std"), their list, rows, bar and text box.
inline std::string Classes(const char* look = "T.grey")
{
    const std::string textBox =
        Child("textBox", "Framework.TextBox", Axis(Ref("parent", 0, 0, 0), Ref("parent", 1, -20)),
              Axis(Ref("parent", 0, 0, 0), Ref("parent", 1, 0)));
    return Class("Framework.ComboBox", Looks(7, look), List()) + ", " +
           Class("Framework.ComboTextBox", Looks(7, look), List() + ", " + textBox) + ", " +
           ListClass("Framework.ListBox", "Framework.ListBoxItem", "Combo", 1, look) + ", " +
           Class("Framework.ListBoxItem", Looks(14, look)) + ", " + Class("Framework.ScrollBar", Looks(1, look)) +
           ", " + Class("Framework.TextBox", Looks(1, look));
}

} // namespace ZEK::Testing::ComboSkin
