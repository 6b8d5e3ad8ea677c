// Every editor dialog and panel, built from the generated editor skin in a
// window on the program's own X server and drawn by each renderer, shows its
// texts in the editor's font: ink inside the text box of every label,
// caption, button, tab, field and row that holds a text. A window without a
// font to draw with, or a renderer that skips text, leaves the boxes blank.

#include "EditorGuiTest.h"

#include "Support/Gui/Pixels.h"
#include "Support/Gui/XConnection.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/ControlBase/Look/Look.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/Label.h"
#include "ZEKFramework/Controls/SkinEditor/SkinEditorSkin.h"
#include "ZEKFramework/Renderer/Font.h"
#include "ZEKFramework/Renderer/FontText.h"
#include "ZEKFramework/Renderer/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ZEK::Testing {
namespace {

namespace Gui = ZEK::Test;

// A text a control shows: the control's path of names, the text, and the
// box its current look draws it in (client coordinates), cut to what the
// control's ancestors show.
struct ShownText {
    std::string path;
    std::string text;
    Gui::PixelRect box;
    // The family of the font the look draws it in.
    std::string family;
};

RectDouble Intersection(const RectDouble& a, const RectDouble& b)
{
    const double left = std::max(a.x, b.x);
    const double top = std::max(a.y, b.y);
    const double right = std::min(a.x + a.width, b.x + b.width);
    const double bottom = std::min(a.y + a.height, b.y + b.height);
    return RectDouble(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
}

bool HasInkingCharacters(const WString& text)
{
    for (std::int32_t i = 0; i < text.GetLength(); ++i) {
        const WChar c = text.GetString()[i];
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') {
            return true;
        }
    }
    return false;
}

// A text box of which less than this many rows shows is not looked at.
constexpr double kMinimumRows = 4.0;

// Calls visit(control, area, path, look) for control and each descendant
// that is visible within shown (client coordinates): area is the part of it
// shown, path its names from the root, look its current look (may be null).
template <class Visit>
void ForEachShownControl(const LControl& control, const RectDouble& shown, const std::string& path, const Visit& visit)
{
    if (!control.IsVisible()) {
        return;
    }
    const PointDouble origin = control.GetPositionInRoot();
    const RectDouble& rect = control.GetRect();
    const RectDouble area = Intersection(shown, RectDouble(origin.x, origin.y, rect.width, rect.height));
    if (area.width < 1.0 || area.height < 1.0) {
        return;
    }
    const std::string here = path + "/" + AString(control.GetName()).GetString();
    const std::int32_t current = control.GetFirstWeightedLookIndex();
    const RCPtr<LLook> look = current >= 0 ? control.GetLook(current) : nullptr;
    visit(control, area, here, look);
    for (std::uint32_t i = 0; i < control.GetChildCount(); ++i) {
        ForEachShownControl(*control.GetChildAt(i), area, here, visit);
    }
}

// The texts of control and its descendants that are visible within shown
// (client coordinates).
void CollectTexts(const LControl& root, const RectDouble& shown, std::vector<ShownText>& out)
{
    ForEachShownControl(
        root, shown, std::string(),
        [&](const LControl& control, const RectDouble& area, const std::string& here, const RCPtr<LLook>& look) {
            if (!look || !look->GetLabelText() || !HasInkingCharacters(control.GetText())) {
                return;
            }
            const PointDouble origin = control.GetPositionInRoot();
            const RectDouble& rect = control.GetRect();
            const RectFloat box = look->GetTextRect(static_cast<float>(rect.width), static_cast<float>(rect.height));
            // A field's frame runs through the top and bottom of its text box,
            // and a focus frame is inked: only the inside counts.
            const RectDouble inside = Intersection(
                area, RectDouble(origin.x + box.x + 1.0, origin.y + box.y + 2.0, box.width - 2.0, box.height - 4.0));
            if (inside.width >= 1.0 && inside.height >= kMinimumRows) {
                const ConstRCPtr<LFont>& font = look->GetLabelText()->font;
                out.push_back({here,
                               AString(control.GetText()).GetString(),
                               {static_cast<int>(inside.x), static_cast<int>(inside.y), static_cast<int>(inside.width),
                                static_cast<int>(inside.height)},
                               font ? ToUtf8(font->GetFamily()) : std::string("(none)")});
            }
        });
}

// The labels and buttons below root, shown within shown, whose text is wider
// than its box: a person sees part of it. (A field or a row may hold more
// than it shows.)
void CollectCutTexts(const LControl& root, const RectDouble& shown, std::vector<std::string>& out)
{
    ForEachShownControl(
        root, shown, std::string(),
        [&](const LControl& control, const RectDouble&, const std::string& here, const RCPtr<LLook>& look) {
            const bool whole = dynamic_cast<const LLabel*>(&control) || dynamic_cast<const LButton*>(&control);
            if (whole && look && look->GetLabelText() && HasInkingCharacters(control.GetText()) &&
                control.IsLabelTextClipped()) {
                out.push_back(here + " \"" + AString(control.GetText()).GetString() + "\"");
            }
        });
}

// A pixel is ink when its channels differ from the background's by this much
// in all (the lightest text, disabled grey on the window's grey, differs by
// about 260 where a glyph covers a whole pixel).
constexpr int kInkDifference = 120;
// Every text inks at least this many pixels (a comma takes about three).
constexpr int kMinimumInk = 2;
// The number of pixels of box (client coordinates of window), as far as it
// lies on the screen, that differ from its most common colour, the
// background, by kInkDifference; -1 when nothing of it can be read.
int InkIn(Gui::XConnection& x, const OSWindow& window, Gui::PixelRect box, Gui::PixelRect screen)
{
    Gui::PixelRect area = Gui::InClientArea(window, box);
    const int right = std::min(area.x + area.width, screen.x + screen.width);
    const int bottom = std::min(area.y + area.height, screen.y + screen.height);
    area.x = std::max(area.x, screen.x);
    area.y = std::max(area.y, screen.y);
    area.width = right - area.x;
    area.height = bottom - area.y;
    const auto image = Gui::PixelImage::Read(x, x.Root(), area);
    if (!image) {
        return -1;
    }
    std::map<std::uint32_t, int> counts;
    for (int y = 0; y < image->Height(); ++y) {
        for (int col = 0; col < image->Width(); ++col) {
            const Gui::Rgb p = image->At(col, y);
            ++counts[(std::uint32_t{p.r} << 16) | (std::uint32_t{p.g} << 8) | p.b];
        }
    }
    const auto background = std::max_element(counts.begin(), counts.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
    const Gui::Rgb back = Gui::Rgb::FromHex(background->first);
    int ink = 0;
    for (int y = 0; y < image->Height(); ++y) {
        for (int col = 0; col < image->Width(); ++col) {
            const Gui::Rgb p = image->At(col, y);
            if (std::abs(p.r - back.r) + std::abs(p.g - back.g) + std::abs(p.b - back.b) >= kInkDifference) {
                ++ink;
            }
        }
    }
    return ink;
}

class EditorTextGuiTest : public EditorGuiTest, public ::testing::WithParamInterface<std::int32_t> {
protected:
    std::int32_t RendererType() const override { return GetParam(); }

    // Shows the window whose root control is root until every text it shows
    // has its ink, then closes it; the failure lists the texts left blank.
    // The screen's rectangle; a window larger than the screen is looked at
    // as far as it shows.
    Gui::PixelRect Screen() const
    {
        const std::optional<Gui::XWindowState> root = Gui::WindowState(*mX, mX->Root());
        return {0, 0, root ? root->width : 0, root ? root->height : 0};
    }
    // Whether the system window is mapped and all its ancestors are.
    bool IsMapped(std::uint64_t window) const
    {
        const Gui::XErrorTrap trap(*mX);
        return Gui::IsWindowViewable(*mX, static_cast<Gui::XWindowId>(window));
    }

    ::testing::AssertionResult ShowsItsTexts(const RCPtr<LControl>& root)
    {
        OSWindow* window = root ? WindowOf(*root) : nullptr;
        if (!window) {
            return ::testing::AssertionFailure() << "no window";
        }
        window->Show(true);
        // The screen may still show the window before this one where this
        // one has not painted yet: once the system shows it, the whole window
        // is painted again, and only that picture is looked at.
        if (!RunUntil([&] { return IsMapped(window->GetSystemWindowId()); })) {
            window->Destroy();
            return ::testing::AssertionFailure() << "the window does not show";
        }
        LRootWindow* rootWindow = ConstCastRawPointer(window->GetRootWindow());
        const std::uint64_t takes = rootWindow->GetRegionTakeCount();
        window->InvalidateAll();
        if (!RunUntil([&] { return rootWindow->GetRegionTakeCount() > takes; })) {
            window->Destroy();
            return ::testing::AssertionFailure() << "the window is not painted";
        }
        std::vector<ShownText> texts;
        std::vector<std::pair<ShownText, int>> blank;
        const bool drawn = RunUntil([&] {
            texts.clear();
            blank.clear();
            const RectDouble& rect = root->GetRect();
            CollectTexts(*root, RectDouble(0, 0, rect.width, rect.height), texts);
            for (const ShownText& text : texts) {
                const int ink = InkIn(*mX, *window, text.box, Screen());
                if (ink < kMinimumInk) {
                    blank.emplace_back(text, ink);
                }
            }
            return !texts.empty() && blank.empty();
        });
        std::vector<std::string> cut;
        CollectCutTexts(*root, RectDouble(0, 0, root->GetRect().width, root->GetRect().height), cut);
        window->Destroy();
        if (!cut.empty()) {
            ::testing::AssertionResult failure = ::testing::AssertionFailure();
            failure << cut.size() << " texts cut:";
            for (const std::string& text : cut) {
                failure << "\n  " << text;
            }
            return failure;
        }
        // Each text is set in the editor skin's font.
        const ConstRCPtr<LFontDescriptor>& editorFont = GetFrameworkSkinningAppSkin()->GetFont();
        const std::string family = editorFont ? ToUtf8(editorFont->family) : std::string();
        std::string otherFonts;
        for (const ShownText& text : texts) {
            if (family.empty() || text.family != family) {
                otherFonts += "\n  " + text.path + " \"" + text.text + "\" in \"" + text.family + "\"";
            }
        }
        if (!otherFonts.empty()) {
            return ::testing::AssertionFailure()
                   << "texts not in the editor's font \"" << family << "\":" << otherFonts;
        }
        if (drawn) {
            return ::testing::AssertionSuccess() << texts.size() << " texts";
        }
        ::testing::AssertionResult failure = ::testing::AssertionFailure();
        failure << blank.size() << " of " << texts.size() << " texts without ink:";
        for (const auto& [text, ink] : blank) {
            failure << "\n  " << text.path << " \"" << text.text << "\" at (" << text.box.x << ", " << text.box.y
                    << ") " << text.box.width << " x " << text.box.height << ": " << ink << " pixels";
        }
        return failure;
    }
};

TEST_P(EditorTextGuiTest, EveryDialogAndPanelShowsItsTexts)
{
    const WStringArray dialogs = GetSkinEditorWindowNames();
    const WStringArray panels = GetSkinEditorPanelClasses(EditorSkinFolder());
    ASSERT_GT(dialogs.GetCount(), 0u);
    ASSERT_GT(panels.GetCount(), 0u);
    for (std::uint32_t i = 0; i < dialogs.GetCount(); ++i) {
        const WString& name = *dialogs.GetAt(i);
        SCOPED_TRACE(AString(name).GetString());
        const RCPtr<LControl> root = CreateEditorWindow(name);
        ASSERT_TRUE(root);
        EXPECT_TRUE(ShowsItsTexts(root));
    }
    for (std::uint32_t i = 0; i < panels.GetCount(); ++i) {
        const WString& name = *panels.GetAt(i);
        SCOPED_TRACE(AString(name).GetString());
        const RCPtr<LControl> panel = CreateEditorPanel(name);
        ASSERT_TRUE(panel && panel->GetRootWindow());
        EXPECT_TRUE(ShowsItsTexts(ConstCastRCPtr(panel->GetRootWindow()->GetRootControl())));
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, EditorTextGuiTest, ::testing::Values(kRendererOpenGL, kRendererGdiplus),
                         [](const ::testing::TestParamInfo<std::int32_t>& info) {
                             return info.param == kRendererOpenGL ? std::string("OpenGL") : std::string("Cairo");
                         });

} // namespace
} // namespace ZEK::Testing
