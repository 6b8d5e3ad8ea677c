// A small skin for the drop-down controls' tests: combo boxes whose list
// (rows 20 high, a vertical bar) hangs below the face unclipped, an
// editable form with a text box on the face, and the classes they need.
#pragma once

#include <string>

namespace ZEK::Testing::ComboSkin {

constexpr int kRowHeight = 20;

inline std::string Ref(const char* reference, double rel, double abs, double anchor = -1)
{
    std::string text = R"({"reference": ")" + std::string(reference) + R"(", "relOffset": )" + std::to_string(rel) +
                       R"(, "absOffset": )" + std::to_string(abs);
    if (anchor >= 0) {
        text += R"(, "anchor": )" + std::to_string(anchor);
    }
    return text + "}";
}

inline std::string Axis(const std::string& position, const std::string& size, bool docked = false, int maxSize = 0)
{
    return R"({"position": )" + position.substr(0, position.size() - 1) + R"(, "docked": )" +
           (docked ? "true" : "false") + R"(}, "size": )" + size +
           R"(, "minSize": {"reference": "self", "relOffset": 0, "absOffset": 0},
               "maxSize": {"reference": "self", "relOffset": 0, "absOffset": )" +
           std::to_string(maxSize) + "}}";
}

inline std::string Child(const std::string& name, const std::string& className, const std::string& x,
                         const std::string& y, bool clip = true, const std::string& skin = "Std",
                         const std::string& extra = "")
{
    return R"({"name": ")" + name + R"(", "class": ")" + className + R"(", "skin": ")" + skin +
           R"(", "layout": {"clip": )" + (clip ? "true" : "false") +
           R"(, "zOrder": 0, "lOrder": 0, "tabStop": 0, "visible": true, "xPlacement": )" + x + R"(, "yPlacement": )" +
           y + "}" + extra + "}";
}

inline std::string Looks(int count, const char* look = "T.grey")
{
    std::string text = R"("lookList": [)";
    for (int i = 0; i < count; ++i) {
        text += std::string(i ? ", " : "") + "\"" + look + "\"";
    }
    return text + "]";
}

// The drop-down list: as wide as the combo, below it, not clipped by it.
inline std::string List(const std::string& className = "Framework.ListBox", const std::string& skin = "Combo")
{
    return Child("listBox", className, Axis(Ref("parent", 0, 0, 0), Ref("parent", 1, 0)),
                 Axis(Ref("parent", 1, 0, 0), Ref("self", 0, 100)), false, skin);
}

inline std::string ListClass(const std::string& className, const std::string& rowClass, const std::string& skin,
                             int looks = 1, const char* look = "T.grey", const std::string& rowSkin = "Std")
{
    return R"({"class": ")" + className + R"(", "skin": ")" + skin + R"(", )" + Looks(looks, look) +
           R"(, "subControls": [)" +
           Child("templateItem", rowClass, Axis(Ref("client", 0, 0, 0), Ref("client", 1, 0)),
                 Axis(Ref("client", 0, 0, 0), Ref("self", 0, kRowHeight)), true, rowSkin) +
           ", " +
           Child("vBar", "Framework.ScrollBar", Axis(Ref("parent", 1, 0, 1), Ref("self", 0, 15), true),
                 Axis(Ref("parent", 0, 0, 0), Ref("parent", 1, 0), true)) +
           "]}";
}

// The classes: "Framework.ComboBox" and "Framework.ComboTextBox" (skin
// "Std"), their list, rows, bar and text box.
inline std::string Classes(const char* look = "T.grey")
{
    return R"({"class": "Framework.ComboBox", "skin": "Std", )" + Looks(7, look) + R"(, "subControls": [)" + List() +
           "]}, " + R"({"class": "Framework.ComboTextBox", "skin": "Std", )" + Looks(7, look) +
           R"(, "subControls": [)" + List() + ", " +
           Child("textBox", "Framework.TextBox", Axis(Ref("parent", 0, 0, 0), Ref("parent", 1, -20)),
                 Axis(Ref("parent", 0, 0, 0), Ref("parent", 1, 0))) +
           "]}, " + ListClass("Framework.ListBox", "Framework.ListBoxItem", "Combo", 1, look) + ", " +
           R"({"class": "Framework.ListBoxItem", "skin": "Std", )" + Looks(14, look) + "}, " +
           R"({"class": "Framework.ScrollBar", "skin": "Std", )" + Looks(1, look) + "}, " +
           R"({"class": "Framework.TextBox", "skin": "Std", )" + Looks(1, look) + "}";
}

} // namespace ZEK::Testing::ComboSkin
