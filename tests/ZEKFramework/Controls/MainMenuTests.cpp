// The menu bar and its combo-menu entries built by the control factory from a
// small skin in a headless window: menus from the bar's string table, entries
// added and inserted at run time, opening, switching and closing menus with
// the pointer and the keys, item states from one control, the activated
// item's notification reaching the root window, and the focus back where it
// was when the menu opened.
#include "ZEKFramework/Controls/MainMenu.h"

#include "SkinText.h"
#include "SkinnedWindow.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/Controls/ComboMenu.h"
#include "ZEKFramework/Controls/MenuDescriptor.h"
#include "ZEKFramework/Controls/PopupMenu.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/System/VirtualKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::Entry;

constexpr int kMainMenuRowHeight = 20;
constexpr int kEntryWidth = 60;
constexpr int kBarHeight = 24;

namespace MainMenuSkin = Testing::SkinText;

// The bar holds a template entry 60 wide at its left; an entry's popup hangs
// below it, unclipped, as wide as its widest row; menu rows are 20 high.
std::string MainMenuClasses()
{
    const std::string templateMenu =
        MainMenuSkin::Child("templateMenu", "Framework.ComboMenu", MainMenuSkin::Span(0, kEntryWidth, "client"),
                            MainMenuSkin::Span(0, kBarHeight, "client"));
    const std::string popup = MainMenuSkin::Child(
        "popupMenu", "Framework.PopupMenu", MainMenuSkin::Span(0, 30),
        MainMenuSkin::Axis(MainMenuSkin::Ref("parent", 1, 0, 0), MainMenuSkin::Ref("self", 0, kMainMenuRowHeight)), 0,
        "Std", "", false);
    return MainMenuSkin::Class("Framework.MainMenu", MainMenuSkin::Looks(1), templateMenu) + ", " +
           MainMenuSkin::Class("Framework.ComboMenu", MainMenuSkin::Looks(5), popup) + ", " +
           MainMenuSkin::Class("Framework.PopupMenu", MainMenuSkin::Looks(1),
                               MainMenuSkin::TemplateRow("Framework.MenuItem", kMainMenuRowHeight)) +
           ", " +
           MainMenuSkin::Class("Framework.MenuItem", MainMenuSkin::Looks(14),
                               MainMenuSkin::Fixed("checkBox", "Framework.Button", 2, 2, 16, 16)) +
           ", " + MainMenuSkin::Class("Framework.Button", MainMenuSkin::Looks(14)) + ", " +
           MainMenuSkin::Class("Test.Target", MainMenuSkin::Looks(1));
}

// A focusable control that answers item states for the bar: it checks
// "NID_CHECKED" and disables "NID_DISABLED".
class ItemStateTarget : public LControl {
public:
    ItemStateTarget(const ConstRCPtr<LControl>& parent, const WString& name) : LControl(parent, name) {}

    ZEKRESULT UpdateMenuItem(const ConstRCPtr<LMenuDescriptor>&, std::uint32_t, const WString& id,
                             MenuItemState& state) override
    {
        requests.push_back(Testing::Narrow(id));
        if (id == WString(u"NID_CHECKED")) {
            state.checked = true;
        }
        if (id == WString(u"NID_DISABLED")) {
            state.enabled = false;
        }
        return S_OK;
    }
    bool IsEditTarget() const override { return true; }
    std::vector<std::string> requests;
};

// Logs the names of the notifications it registered for.
class Listener : public LNotificationClient {
public:
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&,
                             const ConstRCPtr<LNotification>& notification) override
    {
        names.push_back(Testing::Narrow(notification->GetName()));
    }
    std::vector<std::string> names;
};

class MainMenuTest : public Testing::SkinnedWindow {
protected:
    // The bar's string table: File (Open, Checked, Disabled) and Edit (Copy).
    static std::string MenuEntries()
    {
        return Entry("CONTEXT_MENU0.00.NID_OPEN", "Open") + ", " + Entry("CONTEXT_MENU0.01.NID_CHECKED", "Checked") +
               ", " + Entry("CONTEXT_MENU0.02.NID_DISABLED", "Disabled") + ", " +
               Entry("CONTEXT_MENU1.00.NID_COPY", "Copy") + ", " + Entry("MENU_LABEL.00", "File") + ", " +
               Entry("MENU_LABEL.01", "Edit");
    }

    void BeforeMain() override
    {
        ASSERT_EQ(mFactory->RegisterControlClass(WString(u"Test.Target"), &LControl::Create<ItemStateTarget>), S_OK);
    }
    // The bar (menus from strings) and the target below it; with
    // targetsAround, tab stops 1 for the target, 2 for the bar and 3 for a
    // second target "after", else 0 for both.
    void BuildBar(const std::string& strings, int barWidth = 400, bool targetsAround = false)
    {
        const int tab = targetsAround ? 1 : 0;
        const std::string after =
            targetsAround ? ", " + MainMenuSkin::Fixed("after", "Test.Target", 100, 100, 50, 50, 3) : std::string();
        Build(MainMenuClasses(), MainMenuSkin::Fixed("mainMenu", "Framework.MainMenu", 0, 0, barWidth, kBarHeight,
                                                     2 * tab, "Std", R"(, "stringTable": [)" + strings + "]") +
                                     ", " + MainMenuSkin::Fixed("target", "Test.Target", 10, 100, 50, 50, tab) + after);
        mBar = Find<LMainMenu>("mainMenu");
        mTarget = Find<ItemStateTarget>("target");
        ASSERT_TRUE(mBar);
        ASSERT_TRUE(mTarget);
        mWindow->ProcessIdle(true);
    }
    void TearDown() override
    {
        mBar = nullptr;
        mTarget = nullptr;
        Testing::SkinnedWindow::TearDown();
    }

    RCPtr<LComboMenu> Menu(std::uint32_t index) const { return mBar->GetMenu(index); }
    static PointLong Centre(const LControl& control)
    {
        const PointDouble p = control.GetPositionInRoot();
        return PointLong(static_cast<std::int32_t>(p.x + control.GetRect().width / 2),
                         static_cast<std::int32_t>(p.y + control.GetRect().height / 2));
    }
    static PointLong RowPoint(const LPopupMenu& popup, int row)
    {
        const PointDouble p = popup.GetPositionInRoot();
        return PointLong(static_cast<std::int32_t>(p.x) + 30,
                         static_cast<std::int32_t>(p.y) + row * kMainMenuRowHeight + kMainMenuRowHeight / 2);
    }
    void Click(const PointLong& p)
    {
        SkinnedWindow::Click(p);
        mWindow->ProcessIdle(true);
    }
    static std::int32_t Look(const LControl& control) { return control.GetFirstWeightedLookIndex(); }
    // A key pressed on the window.
    void Press(std::uint8_t virtualKey, std::int32_t modifiers = 0)
    {
        mWindow->OnKey(LKeyParam::Create(KeyCode(virtualKey, true, 0, modifiers)));
    }
    // The added entries, each one entry wide after the one before: names,
    // texts and the first item of each menu.
    void ExpectEntries(const std::vector<std::string>& names, const std::vector<std::string>& texts,
                       const std::vector<std::string>& firstItems) const
    {
        ASSERT_EQ(mBar->GetMenuCount(), names.size());
        for (std::uint32_t i = 0; i < names.size(); ++i) {
            SCOPED_TRACE(names[i]);
            EXPECT_EQ(Testing::Narrow(mBar->GetMenuName(i)), names[i]);
            EXPECT_EQ(Testing::Narrow(Menu(i)->GetText()), texts[i]);
            EXPECT_EQ(Testing::Narrow(mBar->GetMenuDescriptor(i)->GetItem(0)->GetLabel()), firstItems[i]);
            EXPECT_EQ(Menu(i)->GetRect().x, i * kEntryWidth);
        }
    }

    RCPtr<LMainMenu> mBar;
    RCPtr<ItemStateTarget> mTarget;
};

TEST_F(MainMenuTest, TheStringTableGivesOneEntryPerMenuWithItsCaption)
{
    BuildBar(Entry("CONTEXT_MENU0.00.NID_MENU_FILE_ITEM_1", "Select Firmware File") + ", " +
             Entry("MENU_LABEL.00", "File"));
    ASSERT_EQ(mBar->GetMenuCount(), 1u);
    EXPECT_EQ(mBar->GetSkinMenuCount(), 0u);
    EXPECT_EQ(Testing::Narrow(Menu(0)->GetName()), "File");
    EXPECT_EQ(Testing::Narrow(Menu(0)->GetText()), "File");
    const RCPtr<LMenuDescriptor> menu = mBar->GetMenuDescriptor(0);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->GetItemCount(), 1u);
    EXPECT_EQ(Testing::Narrow(menu->GetItem(0)->GetLabel()), "Select Firmware File");
    EXPECT_EQ(Testing::Narrow(menu->GetItem(0)->GetNotificationId()), "NID_MENU_FILE_ITEM_1");
    // The template took the first place: the entry lies at the bar's left.
    EXPECT_EQ(Menu(0)->GetRect().x, 0.0);
    EXPECT_FALSE(mBar->GetChild(WString(u"templateMenu")));
    EXPECT_FALSE(mBar->GetMenu(1));
    EXPECT_FALSE(mBar->GetMenuDescriptor(1));
}

TEST_F(MainMenuTest, MenusAndCaptionsPairUpOnlyWhenTheyAreAsMany)
{
    struct Case {
        const char* what;
        std::string strings;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"two menus, two captions", MenuEntries(), {"File", "Edit"}},
        {"labels 0 and 2 make three captions for two menus",
         Entry("CONTEXT_MENU0.00.NID_A", "A") + ", " + Entry("CONTEXT_MENU1.00.NID_B", "B") + ", " +
             Entry("MENU_LABEL.00", "File") + ", " + Entry("MENU_LABEL.02", "Help"),
         {}},
        {"equal captions: the second is refused for its name, the rest move up",
         Entry("CONTEXT_MENU0.00.NID_A", "A") + ", " + Entry("CONTEXT_MENU1.00.NID_B", "B") + ", " +
             Entry("CONTEXT_MENU2.00.NID_C", "C") + ", " + Entry("MENU_LABEL.00", "Same") + ", " +
             Entry("MENU_LABEL.01", "Same") + ", " + Entry("MENU_LABEL.02", "Other"),
         {"Same", "Other"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        BuildBar(c.strings);
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < mBar->GetMenuCount(); ++i) {
            names.push_back(Testing::Narrow(Menu(i)->GetName()));
        }
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(MainMenuTest, AddedEntriesFollowEachOtherAndInsertingShiftsMenusTextsAndNames)
{
    BuildBar(MenuEntries());
    ASSERT_EQ(mBar->GetMenuCount(), 2u);
    // Each entry starts at the right edge of the one before.
    EXPECT_EQ(Menu(1)->GetRect().x, kEntryWidth);

    const RCPtr<LMenuDescriptor> help(new LMenuDescriptor());
    help->InsertNewItem(0, WString(u"About"), WString(u"NID_ABOUT"), true, false);
    EXPECT_EQ(mBar->InsertMenu(0, WString(u"Help"), WString(u"Help!"), help), 0);
    mWindow->ProcessIdle(true);
    ExpectEntries({"Help", "File", "Edit"}, {"Help!", "File", "Edit"}, {"About", "Open", "Copy"});
    // The bar keeps its own copy.
    help->GetItem(0)->SetLabel(WString(u"Changed"));
    EXPECT_EQ(Testing::Narrow(mBar->GetMenuDescriptor(0)->GetItem(0)->GetLabel()), "About");

    EXPECT_EQ(mBar->InsertMenuBefore(WString(u"Edit"), WString(u"View"), WString(u"View"), help), 2);
    EXPECT_EQ(Testing::Narrow(mBar->GetMenuName(2)), "View");
    EXPECT_EQ(Testing::Narrow(mBar->GetMenuName(3)), "Edit");

    EXPECT_EQ(mBar->InsertMenuBefore(WString(u"Nowhere"), WString(u"X"), WString(u"X"), help), E_INVALIDARG);
    EXPECT_EQ(mBar->InsertMenu(5, WString(u"X"), WString(u"X"), help), E_INVALIDARG);
    EXPECT_EQ(mBar->AddMenu(WString(u"File")), E_INVALIDARG);
    EXPECT_EQ(mBar->SetMenuDescriptor(4, help), E_INVALIDARG);
    EXPECT_EQ(mBar->GetMenuCount(), 4u);
}

TEST_F(MainMenuTest, APressOpensTheMenuBelowAndHoveringMovesAnOpenMenuOnly)
{
    BuildBar(MenuEntries());
    const RCPtr<LComboMenu> file = Menu(0);
    const RCPtr<LComboMenu> edit = Menu(1);
    ASSERT_EQ(mTarget->RequestFocus(true), S_OK);

    // Without an open menu, passing over the entries changes their looks only.
    PointerTo(Centre(*edit));
    EXPECT_EQ(Look(*edit), LComboMenu::kLookHover);
    PointerTo(Centre(*file));
    EXPECT_EQ(Look(*edit), LComboMenu::kLookClosed);
    EXPECT_EQ(Look(*file), LComboMenu::kLookHover);
    EXPECT_FALSE(edit->IsDropDownShown());

    Click(Centre(*file));
    ASSERT_TRUE(file->IsDropDownShown());
    EXPECT_EQ(Look(*file), LComboMenu::kLookOpen);
    const RCPtr<LPopupMenu> popup = file->GetPopupMenu();
    EXPECT_EQ(popup->GetPositionInRoot().x, 0.0);
    EXPECT_EQ(popup->GetPositionInRoot().y, kBarHeight);
    EXPECT_EQ(popup->GetRect().height, 3 * kMainMenuRowHeight);
    EXPECT_TRUE(popup->HasFocus());

    // With one open, entering another entry moves the open menu there.
    PointerTo(Centre(*edit));
    mWindow->ProcessIdle(true);
    EXPECT_FALSE(file->IsDropDownShown());
    EXPECT_EQ(Look(*file), LComboMenu::kLookClosed);
    ASSERT_TRUE(edit->IsDropDownShown());
    EXPECT_EQ(edit->GetPopupMenu()->GetPositionInRoot().x, kEntryWidth);

    // A second press on the open entry closes it; the entry has the focus
    // and shows it.
    Click(Centre(*edit));
    EXPECT_FALSE(edit->IsDropDownShown());
    EXPECT_EQ(Look(*edit), LComboMenu::kLookFocused);
    // The pointer leaving does not take the mark away, nor does the pointer
    // over another entry give it one.
    PointerTo(Centre(*file));
    EXPECT_EQ(Look(*edit), LComboMenu::kLookFocused);
    EXPECT_EQ(Look(*file), LComboMenu::kLookHover);
}

TEST_F(MainMenuTest, APopupThatWouldPassTheWindowsRightEdgeMovesBackInside)
{
    BuildBar(MenuEntries());
    EXPECT_EQ(mBar->InsertMenu(2, WString(u"Far"), WString(u"Far"), mBar->GetMenuDescriptor(0)), 2);
    // Entries at 0, 60, 120: move the bar so the last one starts at 390 of 400.
    LayoutAxisPosition position;
    LayoutAxisValue size;
    mBar->GetPlacement(0, position, size);
    position.absOffset = 270;
    mBar->SetPlacement(0, position, size);
    mWindow->ProcessIdle(true);
    const RCPtr<LComboMenu> far = Menu(2);
    ASSERT_EQ(far->GetPositionInRoot().x, 390.0);
    Click(PointLong(395, kBarHeight / 2));
    ASSERT_TRUE(far->IsDropDownShown());
    const RCPtr<LPopupMenu> popup = far->GetPopupMenu();
    ASSERT_GT(popup->GetRect().width, 10.0);
    EXPECT_EQ(popup->GetPositionInRoot().x, 400.0 - popup->GetRect().width);
    // With room again, it opens where the skin puts it.
    Click(PointLong(395, kBarHeight / 2));
    ASSERT_FALSE(far->IsDropDownShown());
    position.absOffset = 0;
    mBar->SetPlacement(0, position, size);
    mWindow->ProcessIdle(true);
    Click(Centre(*far));
    ASSERT_TRUE(far->IsDropDownShown());
    EXPECT_EQ(popup->GetPositionInRoot().x, 2 * kEntryWidth);
}

TEST_F(MainMenuTest, ActivatingAnItemClosesTheMenuPostsItsIdAndGivesTheFocusBack)
{
    BuildBar(MenuEntries());
    const RCPtr<Listener> listener(new Listener());
    listener->RegisterForNotification(ConstRCPtr<LNotificationDistributor>(mWindow.Get()), u"NID_CHECKED");
    ASSERT_EQ(mTarget->RequestFocus(true), S_OK);
    ASSERT_TRUE(mTarget->HasFocus());
    const RCPtr<LComboMenu> file = Menu(0);
    Click(Centre(*file));
    const RCPtr<LPopupMenu> popup = file->GetPopupMenu();
    ASSERT_TRUE(popup->HasFocus());
    EXPECT_EQ(mBar->GetSavedFocus().Get(), mTarget.Get());
    // While the menu is open, edit operations still go to the target.
    EXPECT_EQ(mBar->GetEditTarget().Get(), mTarget.Get());

    Click(RowPoint(*popup, 1));
    EXPECT_FALSE(file->IsDropDownShown());
    EXPECT_EQ(Look(*file), LComboMenu::kLookClosed);
    EXPECT_TRUE(mTarget->HasFocus());
    // The item's id arrives through the window's queue.
    EXPECT_EQ(listener->names, std::vector<std::string>{"NID_CHECKED"});
    listener->UnregisterFromAll();
}

// A press on a menu's entry dragged down the menu, resting on an item with
// items until its submenu opens and on into it, and released on a row there:
// on the way the row under the pointer is chosen in each popup, the rows the
// submenus opened from staying chosen, and the release activates the row.
TEST_F(MainMenuTest, APressDraggedIntoASubmenuChoosesTheRowUnderThePointerAndTheReleaseActivatesIt)
{
    BuildBar(MenuEntries());
    // Open, Recent > (One, Two, More > (Deep)), Close.
    const RCPtr<LMenuDescriptor> cascade(new LMenuDescriptor());
    cascade->InsertNewItem(0, WString(u"Open"), WString(u"NID_OPEN"), true, false);
    const RCPtr<LMenuItemDescriptor> recent(new LMenuItemDescriptor(WString(u"Recent"), WString(), true, false, false));
    recent->InsertNewItem(0, WString(u"One"), WString(u"NID_ONE"), true, false);
    recent->InsertNewItem(1, WString(u"Two"), WString(u"NID_TWO"), true, false);
    const RCPtr<LMenuItemDescriptor> more(new LMenuItemDescriptor(WString(u"More"), WString(), true, false, false));
    more->InsertNewItem(0, WString(u"Deep"), WString(u"NID_DEEP"), true, false);
    recent->InsertItem(2, more);
    cascade->InsertItem(1, recent);
    cascade->InsertNewItem(2, WString(u"Close"), WString(u"NID_CLOSE"), true, false);
    ASSERT_EQ(mBar->InsertMenu(2, WString(u"Go"), WString(u"Go"), cascade), 2);
    mWindow->ProcessIdle(true);
    const RCPtr<LComboMenu> go = Menu(2);
    const RCPtr<Listener> listener(new Listener());
    for (const char16_t* id : {u"NID_ONE", u"NID_TWO", u"NID_DEEP", u"NID_OPEN", u"NID_CLOSE"}) {
        listener->RegisterForNotification(ConstRCPtr<LNotificationDistributor>(mWindow.Get()), id);
    }

    struct Case {
        const char* name;
        // The row taken in each popup of the cascade, the last one released on.
        std::vector<int> rows;
        const char* activated;
    };
    const Case cases[] = {
        {"a row of the submenu", {1, 1}, "NID_TWO"},
        {"a row of the submenu's submenu", {1, 2, 0}, "NID_DEEP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        listener->names.clear();
        LeftButton(true, Centre(*go));
        ASSERT_TRUE(go->IsDropDownShown());
        std::vector<RCPtr<LPopupMenu>> popups{go->GetPopupMenu()};
        for (std::size_t level = 0; level < c.rows.size(); ++level) {
            PointerTo(RowPoint(*popups.back(), c.rows[level]));
            for (std::size_t above = 0; above <= level; ++above) {
                EXPECT_TRUE(popups[above]->IsItemSelected(c.rows[above])) << "level " << above;
                EXPECT_EQ(popups[above]->GetSelectedCount(), 1) << "level " << above;
            }
            if (level + 1 < c.rows.size()) {
                IdleAt(mApp->now + LPopupMenu::kSubmenuDelay + 1);
                const RCPtr<LPopupMenu> submenu = popups.back()->GetOpenSubmenu();
                ASSERT_TRUE(submenu && submenu->IsVisible()) << "level " << level;
                popups.push_back(submenu);
            }
        }
        LeftButton(false, RowPoint(*popups.back(), c.rows.back()));
        mWindow->ProcessIdle(true);
        EXPECT_FALSE(go->IsDropDownShown());
        EXPECT_EQ(listener->names, std::vector<std::string>{c.activated});
    }
    listener->UnregisterFromAll();
}

TEST_F(MainMenuTest, OneControlAnswersTheItemStatesOfEveryMenu)
{
    BuildBar(MenuEntries());
    // Without an updater the bar answers nothing.
    MenuItemState state;
    EXPECT_EQ(mBar->UpdateMenuItem(nullptr, 0, WString(u"NID_CHECKED"), state), 1);

    EXPECT_EQ(mBar->SetMenuItemUpdater(mTarget->CreateMenuItemUpdater()), 0);
    EXPECT_EQ(mBar->SetMenuItemUpdater(mTarget->CreateMenuItemUpdater()), 1);
    Click(Centre(*Menu(0)));
    EXPECT_EQ(mTarget->requests, (std::vector<std::string>{"NID_DISABLED", "NID_CHECKED", "NID_OPEN"}));
    const RCPtr<LMenuDescriptor> menu = mBar->GetMenuDescriptor(0);
    EXPECT_TRUE(menu->GetItem(1)->IsChecked());
    EXPECT_FALSE(menu->GetItem(2)->IsEnabled());
    EXPECT_TRUE(menu->GetItem(0)->IsEnabled());
}

TEST_F(MainMenuTest, EscapeClosesTheMenuAndADisabledEntryNeverOpens)
{
    BuildBar(MenuEntries());
    const RCPtr<LComboMenu> file = Menu(0);
    Click(Centre(*file));
    ASSERT_TRUE(file->IsDropDownShown());
    Press(VirtualKey::kEscape);
    mWindow->ProcessIdle(true);
    EXPECT_FALSE(file->IsDropDownShown());
    EXPECT_TRUE(file->HasFocus());

    const RCPtr<LComboMenu> edit = Menu(1);
    edit->SetEnabled(false);
    EXPECT_EQ(Look(*edit), LComboMenu::kLookDisabled);
    Click(Centre(*edit));
    EXPECT_FALSE(edit->IsDropDownShown());
    EXPECT_EQ(Look(*edit), LComboMenu::kLookDisabled);
}

TEST_F(MainMenuTest, TabAndShiftTabPassThroughTheEntriesAndOutOfTheBar)
{
    struct Case {
        const char* from;
        bool backward;
        const char* disabled;
        const char* expected;
    };
    const Case cases[] = {
        {"target", false, nullptr, "File"},                                     // into the bar: its first entry
        {"File", false, nullptr, "Edit"},    {"Edit", false, nullptr, "after"}, // out after the last entry
        {"after", false, nullptr, "target"}, {"after", true, nullptr, "Edit"}, // into the bar backwards: its last entry
        {"Edit", true, nullptr, "File"},     {"File", true, nullptr, "target"}, // out before the first entry
        {"File", false, "Edit", "after"},                                       // a disabled entry is passed over
        {"target", true, nullptr, "after"},                                     // the window's own order still wraps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.backward ? " Shift+Tab" : " Tab"));
        TearDown();
        BuildBar(MenuEntries(), 400, true);
        const RCPtr<LControl> from =
            mBar->GetChild(WString(c.from)) ? mBar->GetChild(WString(c.from)) : Find<LControl>(c.from);
        ASSERT_EQ(from->RequestFocus(true), S_OK);
        if (c.disabled) {
            mBar->GetChild(WString(c.disabled))->SetEnabled(false);
        }
        Press(VirtualKey::kTab, c.backward ? Modifier::kShift : 0);
        const ConstRCPtr<LControl>& focus = mWindow->GetFocusControl();
        ASSERT_TRUE(focus);
        EXPECT_EQ(Testing::Narrow(focus->GetName()), c.expected);
    }
}

TEST_F(MainMenuTest, AFocusedEntryShowsItAndOpensByKeyAndItsMenuAnswersTheArrowsEnterAndEscape)
{
    const RCPtr<Listener> listener(new Listener());
    for (const std::uint8_t opening : {VirtualKey::kReturn, VirtualKey::kSpace, VirtualKey::kDown}) {
        SCOPED_TRACE(opening);
        TearDown();
        BuildBar(MenuEntries(), 400, true);
        listener->UnregisterFromAll();
        listener->names.clear();
        listener->RegisterForNotification(ConstRCPtr<LNotificationDistributor>(mWindow.Get()), u"NID_CHECKED");
        // The target disables the third item of File.
        mBar->SetMenuItemUpdater(mTarget->CreateMenuItemUpdater());
        const RCPtr<LComboMenu> file = Menu(0);
        const RCPtr<LComboMenu> edit = Menu(1);
        ASSERT_EQ(mTarget->RequestFocus(true), S_OK);
        Press(VirtualKey::kTab);
        ASSERT_TRUE(file->HasFocus());
        EXPECT_EQ(Look(*file), LComboMenu::kLookFocused);
        EXPECT_EQ(Look(*edit), LComboMenu::kLookClosed);
        // A key with a modifier is another key: it opens nothing.
        Press(opening, Modifier::kShift);
        EXPECT_FALSE(file->IsDropDownShown());

        Press(opening);
        ASSERT_TRUE(file->IsDropDownShown());
        EXPECT_EQ(Look(*file), LComboMenu::kLookOpen);
        const RCPtr<LPopupMenu> popup = file->GetPopupMenu();
        EXPECT_TRUE(popup->HasFocus());
        EXPECT_EQ(popup->GetCurrentRow(), 0);
        // Down passes over the disabled third item; Up comes back.
        Press(VirtualKey::kDown);
        Press(VirtualKey::kDown);
        EXPECT_EQ(popup->GetCurrentRow(), 1);
        Press(VirtualKey::kUp);
        EXPECT_EQ(popup->GetCurrentRow(), 0);

        // Escape closes the menu and leaves the focus, shown, on the entry.
        Press(VirtualKey::kEscape);
        EXPECT_FALSE(file->IsDropDownShown());
        EXPECT_TRUE(file->HasFocus());
        EXPECT_EQ(Look(*file), LComboMenu::kLookFocused);

        // Enter on an item activates it: the menu closes, the id arrives and
        // the focus stays, shown, on the entry the keys opened it from.
        Press(opening);
        Press(VirtualKey::kDown);
        Press(VirtualKey::kReturn);
        mWindow->ProcessIdle(true);
        EXPECT_FALSE(file->IsDropDownShown());
        EXPECT_EQ(listener->names, std::vector<std::string>{"NID_CHECKED"});
        EXPECT_TRUE(file->HasFocus());
        EXPECT_EQ(Look(*file), LComboMenu::kLookFocused);
    }
    listener->UnregisterFromAll();
}

TEST_F(MainMenuTest, AClosingMenuGivesTheFocusBackWhereItWasWhenTheMenuOpened)
{
    // How the menu opens: Enter on the focused File entry (Tab brought the
    // focus there from the target), a press on an entry, or Enter and then
    // the pointer moving the open menu on to Edit.
    enum class Opening { kKeyOnFile, kPressOnFile, kPressOnEdit, kKeyThenPointerToEdit };
    struct Case {
        const char* what;
        // Focused before the menu opens; none when nothing is.
        const char* focused;
        Opening opening;
        // An item chosen with Down and Enter, else Escape.
        bool item;
        // The focused control is hidden while the menu is open.
        bool hideFocused;
        const char* expected;
    };
    const Case cases[] = {
        {"keys, Escape", "File", Opening::kKeyOnFile, false, false, "File"},
        {"keys, an item", "File", Opening::kKeyOnFile, true, false, "File"},
        {"keys, moved on by the pointer, Escape", "File", Opening::kKeyThenPointerToEdit, false, false, "File"},
        {"keys, moved on by the pointer, an item", "File", Opening::kKeyThenPointerToEdit, true, false, "File"},
        {"a press, Escape", "target", Opening::kPressOnFile, false, false, "target"},
        {"a press, an item", "target", Opening::kPressOnFile, true, false, "target"},
        {"a press on Edit while File has the focus", "File", Opening::kPressOnEdit, true, false, "File"},
        // Not the next control in tab order: the entry the menu hung from.
        {"a press, the focused control hidden meanwhile", "after", Opening::kPressOnFile, true, true, "File"},
        {"a press with nothing focused", nullptr, Opening::kPressOnFile, false, false, "File"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        BuildBar(MenuEntries(), 400, true);
        const RCPtr<LComboMenu> file = Menu(0);
        const RCPtr<LComboMenu> edit = Menu(1);
        const RCPtr<LControl> after = Find<LControl>("after");
        if (c.focused && std::string(c.focused) == "File") {
            ASSERT_EQ(mTarget->RequestFocus(true), S_OK);
            Press(VirtualKey::kTab);
            ASSERT_TRUE(file->HasFocus());
        } else if (c.focused) {
            ASSERT_EQ(Find<LControl>(c.focused)->RequestFocus(true), S_OK);
        } else {
            mWindow->ResetFocus();
            ASSERT_FALSE(mWindow->GetFocusControl());
        }
        switch (c.opening) {
        case Opening::kKeyOnFile:
            Press(VirtualKey::kReturn);
            break;
        case Opening::kPressOnFile:
            Click(Centre(*file));
            break;
        case Opening::kPressOnEdit:
            Click(Centre(*edit));
            break;
        case Opening::kKeyThenPointerToEdit:
            Press(VirtualKey::kReturn);
            PointerTo(Centre(*edit));
            mWindow->ProcessIdle(true);
            break;
        }
        ASSERT_TRUE(file->IsDropDownShown() || edit->IsDropDownShown());
        if (c.hideFocused) {
            after->SetVisible(false);
        }
        if (c.item) {
            Press(VirtualKey::kDown);
            Press(VirtualKey::kReturn);
        } else {
            Press(VirtualKey::kEscape);
        }
        mWindow->ProcessIdle(true);
        EXPECT_FALSE(file->IsDropDownShown());
        EXPECT_FALSE(edit->IsDropDownShown());
        const ConstRCPtr<LControl>& focus = mWindow->GetFocusControl();
        ASSERT_TRUE(focus);
        EXPECT_EQ(Testing::Narrow(focus->GetName()), c.expected);
    }
}

TEST_F(MainMenuTest, AddedMenusSurviveTheBarBeingBuiltAgain)
{
    BuildBar(MenuEntries());
    const RCPtr<LMenuDescriptor> help(new LMenuDescriptor());
    help->InsertNewItem(0, WString(u"About"), WString(u"NID_ABOUT"), true, false);
    ASSERT_EQ(mBar->InsertMenu(2, WString(u"Help"), WString(u"Help!"), help), 2);

    // A skin applied again builds the window's controls again from it.
    mFactory->ApplyRootSkin(mWindow->GetRootControl());
    mWindow->ProcessIdle(true);
    ASSERT_EQ(Find<LMainMenu>("mainMenu").Get(), mBar.Get());
    ExpectEntries({"File", "Edit", "Help"}, {"File", "Edit", "Help!"}, {"Open", "Copy", "About"});
    // The rebuilt entries still open.
    Click(Centre(*Menu(2)));
    EXPECT_TRUE(Menu(2)->IsDropDownShown());
}

} // namespace
} // namespace ZEK
