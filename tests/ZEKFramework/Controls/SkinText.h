// Pieces of skin description text for the controls' tests and benchmarks:
// layout axes, child control entries, class entries with their look lists,
// and the row template and vertical bar of a list.
#pragma once

#include <string>

namespace ZEK::Testing::SkinText {

// One end of a placement: rel times the reference's size plus abs; the
// anchor is written only when one is given (>= 0).
inline std::string Ref(const char* reference, double rel, double abs, double anchor = -1)
{
    std::string text = R"({"reference": ")" + std::string(reference) + R"(", "relOffset": )" + std::to_string(rel) +
                       R"(, "absOffset": )" + std::to_string(abs);
    if (anchor >= 0) {
        text += R"(, "anchor": )" + std::to_string(anchor);
    }
    return text + "}";
}

// One axis of a layout: position (a Ref with its anchor) and size (a Ref).
inline std::string Axis(const std::string& position, const std::string& size, bool docked = false, int maxSize = 0)
{
    return R"({"position": )" + position.substr(0, position.size() - 1) + R"(, "docked": )" +
           (docked ? "true" : "false") + R"(}, "size": )" + size +
           R"(, "minSize": {"reference": "self", "relOffset": 0, "absOffset": 0},
               "maxSize": {"reference": "self", "relOffset": 0, "absOffset": )" +
           std::to_string(maxSize) + "}}";
}

// An axis at position from the start of reference, size long.
inline std::string Span(int position, int size, const char* reference = "parent")
{
    return Axis(Ref(reference, 0, position, 0), Ref("self", 0, size));
}

// A child control entry whose layout axes are x and y (Axis() texts); a
// negative tabStop keeps it out of the focus; extra: further entries after
// the layout, each starting with ", "; clip false lets it reach outside its
// parent.
inline std::string Child(const std::string& name, const std::string& className, const std::string& x,
                         const std::string& y, int tabStop = 0, const std::string& skin = "Std",
                         const std::string& extra = "", bool clip = true)
{
    return R"({"name": ")" + name + R"(", "class": ")" + className + R"(", "skin": ")" + skin +
           R"(", "layout": {"clip": )" + (clip ? "true" : "false") + R"(, "zOrder": 0, "lOrder": 0, "tabStop": )" +
           std::to_string(tabStop) + R"(, "visible": true, "xPlacement": )" + x + R"(, "yPlacement": )" + y + "}" +
           extra + "}";
}

// A Child() at x, y from the parent's top left, of width x height.
inline std::string Fixed(const std::string& name, const std::string& className, int x, int y, int width, int height,
                         int tabStop = 0, const std::string& skin = "Std", const std::string& extra = "",
                         bool clip = true)
{
    return Child(name, className, Span(x, width), Span(y, height), tabStop, skin, extra, clip);
}

// A create parameter of the type.
inline std::string Param(const std::string& id, const std::string& value, const std::string& type = "string")
{
    return R"({"id": ")" + id + R"(", "type": ")" + type + R"(", "value": ")" + value + R"("})";
}

// The create parameters entry of a child (Child()'s extra); params:
// comma-separated Param() texts.
inline std::string CreateParams(const std::string& params)
{
    return R"(, "createParams": [)" + params + "]";
}

// A look list of count entries, all look.
inline std::string Looks(int count, const char* look = "T.grey")
{
    std::string text = R"("lookList": [)";
    for (int i = 0; i < count; ++i) {
        text += std::string(i ? ", " : "") + "\"" + look + "\"";
    }
    return text + "]";
}

// A class entry with lookList (a Looks() text) and, when not empty, the
// comma-separated children.
inline std::string Class(const std::string& className, const std::string& lookList, const std::string& children = "",
                         const std::string& skin = "Std")
{
    return R"({"class": ")" + className + R"(", "skin": ")" + skin + R"(", )" + lookList +
           (children.empty() ? "" : R"(, "subControls": [)" + children + "]") + "}";
}

// A list's row template: as wide as the list's client area, height high.
inline std::string TemplateRow(const std::string& className, int height, int tabStop = 0,
                               const std::string& skin = "Std")
{
    return Child("templateItem", className, Axis(Ref("client", 0, 0, 0), Ref("client", 1, 0)),
                 Axis(Ref("client", 0, 0, 0), Ref("self", 0, height)), tabStop, skin);
}

// A vertical bar 15 wide docked at the parent's right edge, its full height.
inline std::string VerticalBar(int tabStop = 0)
{
    return Child("vBar", "Framework.ScrollBar", Axis(Ref("parent", 1, 0, 1), Ref("self", 0, 15), true),
                 Axis(Ref("parent", 0, 0, 0), Ref("parent", 1, 0), true), tabStop);
}

} // namespace ZEK::Testing::SkinText
