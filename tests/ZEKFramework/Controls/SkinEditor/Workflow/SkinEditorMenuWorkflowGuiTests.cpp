// The skin-editor program on a fresh skin source tree made from the updater's
// skin, under openbox, its application editor's Go To > Top-Level Control
// submenu chosen as a person chooses it with the mouse. Where the menus and
// their rows are is read from what the program draws: a menu is a rectangle
// framed in the editor skin's menu frame colour, its rows are the bands of
// text inside it and the highlighted row is the stretch of the highlight
// colour down its left margin. The pointer goes there through XTEST at the
// window's place on the screen as the X server knows it, so a row the
// program highlights or chooses elsewhere than under the pointer shows.
#include "../Gui/SkinEditorTool.h"

#include "Support/Eventually.h"
#include "Support/Gui/ChildProcess.h"
#include "Support/Gui/ManagedWindow.h"
#include "Support/Gui/Pixels.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace ZEK::Testing {
namespace {

namespace fs = std::filesystem;
namespace Gui = ZEK::Test;

const fs::path kMenuTestUpdaterSkin(ZEK_UPDATER_SKIN_FOLDER);

// The Go To entry of the application editor's menu bar (client
// coordinates); its menu opens below the bar, the entry above the menu.
constexpr int kGoToX = 137;
constexpr int kGoToY = 12;
// The editor skin's menus: their frame, a row under the pointer.
constexpr std::uint32_t kMenuFrame = 0x5B6B7C;
constexpr std::uint32_t kHighlightedRow = 0xCFE0F7;
// Inside a menu's frame, the margin left of its rows' texts.
constexpr int kMargin = 2;

// The updater's top-level controls in the order of the submenu's rows,
// each with the title of its control editor.
const char* const kControlEditorTitles[] = {"ROOT : Brannix.MainControl : mainControl",
                                            "ROOT : Framework.ToolTip : toolTip"};

// A drawn menu: its frame's rectangle (client coordinates) and the bands of
// text of its rows, top to bottom.
struct DrawnMenu {
    Gui::PixelRect frame;
    std::vector<std::pair<int, int>> rows;

    int Right() const { return frame.x + frame.width - 1; }
    // The middle of row's text, as a person aims at it.
    int RowY(std::size_t row) const { return (rows[row].first + rows[row].second) / 2; }
};

std::ostream& operator<<(std::ostream& out, const DrawnMenu& menu)
{
    out << "menu " << menu.frame << " rows";
    for (const auto& [top, bottom] : menu.rows) {
        out << " " << top << ".." << bottom;
    }
    return out;
}

bool IsFrame(const Gui::PixelImage& image, int x, int y)
{
    return image.At(x, y) == Gui::Rgb::FromHex(kMenuFrame);
}

// Ink of a row's text, far darker than the rows and the highlight.
bool IsText(const Gui::Rgb& colour)
{
    return colour.r < 0x80 && colour.g < 0x80 && colour.b < 0x80;
}

// The client area of the editor as the server shows it now.
std::optional<Gui::PixelImage> ReadClient(Gui::XConnection& x, Gui::XWindowId editor)
{
    const Gui::PixelRect client = Gui::ClientArea(x, editor);
    return Gui::PixelImage::Read(x, editor, {0, 0, client.width, client.height});
}

// The menu whose frame's top edge passes through (x, y): the run of frame
// colour along that edge, the left edge down from its corner to the bottom
// one, the bands of text between. Nothing when no whole frame with rows is
// drawn there.
std::optional<DrawnMenu> MenuFramedAt(const Gui::PixelImage& image, int x, int y)
{
    const auto inside = [&](int px, int py) { return px >= 0 && py >= 0 && px < image.Width() && py < image.Height(); };
    if (!inside(x, y) || !IsFrame(image, x, y)) {
        return std::nullopt;
    }
    int left = x;
    while (inside(left - 1, y) && IsFrame(image, left - 1, y)) {
        --left;
    }
    int right = x;
    while (inside(right + 1, y) && IsFrame(image, right + 1, y)) {
        ++right;
    }
    int bottom = y;
    while (inside(left, bottom + 1) && IsFrame(image, left, bottom + 1)) {
        ++bottom;
    }
    if (right - left < 2 * kMargin + 2 || bottom - y < 2 || !IsFrame(image, right, bottom)) {
        return std::nullopt;
    }
    DrawnMenu menu{{left, y, right - left + 1, bottom - y + 1}, {}};
    bool inBand = false;
    for (int row = y + 1; row < bottom; ++row) {
        bool text = false;
        for (int column = left + 1 + kMargin; column < right - kMargin && !text; ++column) {
            text = IsText(image.At(column, row));
        }
        if (text && !inBand) {
            menu.rows.emplace_back(row, row);
        } else if (text) {
            menu.rows.back().second = row;
        }
        inBand = text;
    }
    if (menu.rows.empty()) {
        return std::nullopt;
    }
    return menu;
}

// The menu that opened below the Go To entry: the first frame line met going
// down column kGoToX from the bar.
std::optional<DrawnMenu> GoToMenu(const Gui::PixelImage& image)
{
    for (int y = kGoToY; y < image.Height(); ++y) {
        if (IsFrame(image, kGoToX, y)) {
            return MenuFramedAt(image, kGoToX, y);
        }
    }
    return std::nullopt;
}

// The submenu beside row of menu: it opens level with the row, against the
// menu's right edge; its top edge is met going up its left margin from the
// row.
std::optional<DrawnMenu> SubmenuBeside(const Gui::PixelImage& image, const DrawnMenu& menu, std::size_t row)
{
    const int x = menu.Right() + 1 + kMargin;
    for (int y = menu.RowY(row); y >= 0 && x < image.Width(); --y) {
        if (IsFrame(image, x, y)) {
            return MenuFramedAt(image, x, y);
        }
    }
    return std::nullopt;
}

// The highlighted row of menu: the one whose left margin shows the highlight
// colour level with its text; -1 for none, -2 for more than one.
int HighlightedRow(const Gui::PixelImage& image, const DrawnMenu& menu)
{
    const int x = menu.frame.x + kMargin;
    int found = -1;
    for (std::size_t row = 0; row < menu.rows.size(); ++row) {
        if (image.At(x, menu.RowY(row)) == Gui::Rgb::FromHex(kHighlightedRow)) {
            found = found == -1 ? static_cast<int>(row) : -2;
        }
    }
    return found;
}

enum class Gesture {
    // A click on Go To; the pointer rests on Top-Level Control, moves into
    // the submenu once it shows and clicks the row.
    kClick,
    // A press on Go To dragged down the menu onto Top-Level Control, on
    // into the submenu once it shows, and released on the row.
    kPressDragRelease,
};

struct MenuCase {
    const char* name;
    Gesture gesture;
    const char* renderer;
    // The row of the submenu chosen.
    std::size_t row;
};

void PrintTo(const MenuCase& c, std::ostream* out)
{
    *out << c.name;
}

class SkinEditorMenuGuiTest : public ::testing::TestWithParam<MenuCase> {
protected:
    void SetUp() override
    {
        mFolder = fs::temp_directory_path() / ("skin-editor-goto-" + std::to_string(::getpid()));
        fs::remove_all(mFolder);
        fs::create_directories(mFolder / "AppSkins");
        fs::copy_file(kMenuTestUpdaterSkin / "Application.dsc", mFolder / "AppSkins" / "Application.dsc");
        fs::copy(kMenuTestUpdaterSkin / "Images", mFolder / "Images", fs::copy_options::recursive);
    }
    void TearDown() override
    {
        // A press left held would reach the next test's windows.
        if (mButtonHeld) {
            Gui::XTestInput(mX).Release();
        }
        mTool.Stop();
        fs::remove_all(mFolder);
    }

    // The editor's client area, once the server shows what pred finds in it.
    template <class Pred>
    std::optional<Gui::PixelImage> ShownWhen(Pred pred)
    {
        std::optional<Gui::PixelImage> image;
        const bool shown = Gui::Eventually([&] {
            const Gui::XErrorTrap trap(mX);
            image = ReadClient(mX, mEditor);
            return (image && pred(*image)) || mTool.Ended().has_value();
        });
        return shown && mTool.Running() ? image : std::nullopt;
    }

    fs::path mFolder;
    Gui::ChildProcess mTool;
    Gui::XConnection mX;
    Gui::XWindowId mEditor = 0;
    bool mButtonHeld = false;
};

TEST_P(SkinEditorMenuGuiTest, TheSubmenuRowUnderThePointerIsHighlightedAndChoosingItOpensThatControlsEditor)
{
    const MenuCase& c = GetParam();
    std::vector<std::string> environment = {"ZEK_SKIN_SOURCE_FOLDER=" + mFolder.string(),
                                            "XDG_CONFIG_HOME=" + (mFolder / "settings").string()};
    if (c.renderer) {
        environment.push_back(std::string("ZEK_RENDERER=") + c.renderer);
    }
    ASSERT_TRUE(StartToolWithItsEditor(mTool, mX, {SKIN_EDITOR_PROGRAM}, environment,
                                       "Edit Application: Firmware Updater", mEditor));
    Gui::XTestInput input(mX);
    const auto moveTo = [&](int x, int y) { ASSERT_TRUE(input.MoveTo(mEditor, x, y)); };

    // Go To opens its menu: Export Localization Spreadsheet..., Top-Level
    // Control.
    moveTo(kGoToX, kGoToY);
    ASSERT_FALSE(HasFatalFailure());
    if (c.gesture == Gesture::kClick) {
        input.Click();
    } else {
        input.Press();
        mButtonHeld = true;
    }
    std::optional<DrawnMenu> menu;
    ASSERT_TRUE(ShownWhen([&](const Gui::PixelImage& image) {
        menu = GoToMenu(image);
        return menu && menu->rows.size() == 2;
    })) << mTool.Output();

    // The pointer on Top-Level Control highlights it, and its submenu opens
    // beside it, against the menu's right edge, with a row for each
    // top-level control.
    const int menuX = menu->frame.x + menu->frame.width / 2;
    moveTo(menuX, menu->RowY(1));
    ASSERT_FALSE(HasFatalFailure());
    std::optional<DrawnMenu> submenu;
    ASSERT_TRUE(ShownWhen([&](const Gui::PixelImage& image) {
        submenu = SubmenuBeside(image, *menu, 1);
        return HighlightedRow(image, *menu) == 1 && submenu && submenu->frame.x >= menu->Right() - 1 &&
               submenu->frame.x <= menu->Right() + 1 && submenu->rows.size() == 2;
    })) << *menu
        << "; beside it " << (submenu ? ::testing::PrintToString(*submenu) : "nothing");

    // Each row under the pointer is the one highlighted, its opening row
    // staying highlighted in the menu.
    const int submenuX = submenu->frame.x + submenu->frame.width / 2;
    for (std::size_t row = 0; row < submenu->rows.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        moveTo(submenuX, submenu->RowY(row));
        ASSERT_FALSE(HasFatalFailure());
        int highlighted = -1;
        EXPECT_TRUE(ShownWhen([&](const Gui::PixelImage& image) {
            highlighted = HighlightedRow(image, *submenu);
            return highlighted == static_cast<int>(row) && HighlightedRow(image, *menu) == 1;
        })) << "highlighted: row "
            << highlighted << " of " << *submenu;
    }

    // Chosen, the row opens the control editor of its control.
    moveTo(submenuX, submenu->RowY(c.row));
    ASSERT_FALSE(HasFatalFailure());
    if (c.gesture == Gesture::kClick) {
        input.Click();
    } else {
        input.Release();
        mButtonHeld = false;
    }
    Gui::XWindowId controlEditor = 0;
    EXPECT_TRUE(Gui::Eventually([&] {
        const Gui::XErrorTrap trap(mX);
        controlEditor = FindFramedWindow(mX, mTool.Pid(), kControlEditorTitles[c.row]);
        return controlEditor != 0 || mTool.Ended().has_value();
    }));
    EXPECT_NE(controlEditor, 0u) << "no window " << kControlEditorTitles[c.row] << "; the tool says:\n"
                                 << mTool.Output();
    EXPECT_TRUE(mTool.Running()) << mTool.Output();
}

INSTANTIATE_TEST_SUITE_P(Gestures, SkinEditorMenuGuiTest,
                         ::testing::Values(MenuCase{"ClickCairo", Gesture::kClick, nullptr, 1},
                                           MenuCase{"ClickOpenGL", Gesture::kClick, "0", 0},
                                           MenuCase{"PressDragReleaseCairo", Gesture::kPressDragRelease, nullptr, 0},
                                           MenuCase{"PressDragReleaseOpenGL", Gesture::kPressDragRelease, "0", 1}),
                         [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace ZEK::Testing
