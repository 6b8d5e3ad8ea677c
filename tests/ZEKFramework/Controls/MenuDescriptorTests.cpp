// Menu descriptors: the string-table grammar (a table of id lists and the
// trees they make, the worked example among them), submenus that refer back
// to themselves, the collection of a control's "CONTEXT_MENU" groups, the
// "MENU_LABEL" captions, hot-key texts from key bindings, the tree's links
// and copies, and a control's context menu: its hot keys and the popup a
// right click creates from the skin.
#include "ZEKFramework/Controls/MenuDescriptor.h"

#include "ZEKFramework/ControlBase/Control.h"

#include "SkinnedWindow.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/System/GlobalHotKeyManager.h"
#include "ZEKFramework/System/KeyBindingMap.h"
#include "ZEKFramework/System/KeyCode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ZEK {
namespace {

using Testing::Control;
using Testing::Entry;
using Testing::Narrow;

using IdText = std::pair<const char*, const char*>;

// A skin class entry for windows that need none of their own.
const char* const kNoClasses = R"({"class": "Test.Unused", "skin": "Std", "lookList": ["T.grey"]})";

// A tree as text: items joined by ", "; "-" for a separator, else the label,
// "=" and the notification id when there is one, "|" and the status text
// when there is one, "~" and the hot-key text when there is one, then the
// submenu in brackets.
std::string Dump(const LMenuDescriptor& menu)
{
    // The submenu goes in by recursion after the item's own text, so nested levels appear as
    // nested brackets. An empty menu gives an empty string, which the cases below expect where no
    // item survives.
    std::string text;
    for (std::uint32_t i = 0; i < menu.GetItemCount(); ++i) {
        const RCPtr<LMenuItemDescriptor> item = menu.GetItem(i);
        text += i ? ", " : "";
        if (item->IsSeparator()) {
            text += "-";
            // A separator carries neither label nor id, even if its table entry had a text: "00.-"
            // with "text" must still come out as a bare "-".
            EXPECT_TRUE(item->GetLabel().IsEmpty() && item->GetNotificationId().IsEmpty());
        } else {
            text += Narrow(item->GetLabel());
            text += item->GetNotificationId().IsEmpty() ? "" : "=" + Narrow(item->GetNotificationId());
            text += item->GetStatusText().IsEmpty() ? "" : "|" + Narrow(item->GetStatusText());
            text += item->GetHotKeyText().IsEmpty() ? "" : "~" + Narrow(item->GetHotKeyText());
        }
        if (item->HasItems()) {
            text += "[" + Dump(*item) + "]";
        }
        // Checking the parent link here means that each tree comparison in these tests also checks
        // the links at the levels it walks, since the recursion passes the item itself as the
        // menu. The link of the outermost node is left to the caller.
        EXPECT_EQ(item->GetParent().Get(), &menu);
    }
    return text;
}

// Keeps the order and repeated indices of the list as written. The grammar cases depend on both,
// for example when two entries claim index 00 and the first one has to win.
LMenuDescriptor::StringPairArray Pairs(const std::vector<IdText>& entries)
{
    LMenuDescriptor::StringPairArray pairs;
    for (const IdText& entry : entries) {
        pairs.Add(Pair<WString, WString>(WString(entry.first), WString(entry.second)));
    }
    return pairs;
}

// The entries pass through a map keyed by id, so an id given twice would keep only its last text.
// The texts are stored for English alone.
ConstRCPtr<LStringTable> Table(const std::vector<IdText>& entries)
{
    LStringTable::EntryMap map;
    for (const IdText& entry : entries) {
        map[WString(entry.first)].texts[LStringTable::kEnglish] = WString(entry.second);
    }
    return LStringTable::Create(map);
}

// How an id is read: "02.RECENT." splits at the dots into index 2, the name RECENT and an empty
// last part, which marks a submenu. Its items are the entries whose first part is that name, as in
// "RECENT.00.NID_OPEN_RECENT". The text splits at the first "|" into label and status text, so
// "A|B|C" gives the label A and the status "B|C".
TEST(MenuGrammar, IdsAndTextsMakeTrees)
{
    // Items are taken from index 0 upwards until an index is missing: with 00 and 02 present, only
    // 00 is used. A submenu that has no entries is left out but still fills its index, so D at 04
    // follows C although SUB at 03 vanished. A submenu that has entries, just none at 0, stays as
    // an item without children. Of two entries with the same index the first counts.
    const struct {
        const char* name;
        std::vector<IdText> pairs;
        const char* tree;
    } cases[] = {
        {"worked example",
         {{"00.NID_MENU_FILE_ITEM_1", "Select Firmware File"},
          {"01.-", ""},
          {"02.RECENT.", "Recent"},
          {"RECENT.00.NID_OPEN_RECENT", "Last file|Opens the last file"}},
         "Select Firmware File=NID_MENU_FILE_ITEM_1, -, Recent[Last file=NID_OPEN_RECENT|Opens the last file]"},
        {"a gap ends the menu", {{"00.NID_A", "A"}, {"02.NID_C", "C"}}, "A=NID_A"},
        {"a repeated index", {{"00.NID_A", "A"}, {"00.NID_B", "B"}, {"01.NID_C", "C"}}, "A=NID_A, C=NID_C"},
        {"a submenu without entries takes its place",
         {{"00.NID_A", "A"}, {"01.NID_B", "B"}, {"02.NID_C", "C"}, {"03.SUB.", "Sub"}, {"04.NID_D", "D"}},
         "A=NID_A, B=NID_B, C=NID_C, D=NID_D"},
        {"\"00.\" names no submenu", {{"00.", "X"}, {"01.NID_B", "B"}}, "B=NID_B"},
        {"status texts",
         {{"00.NID_O", "Open|Opens a file"}, {"01.NID_X", "A|B|C"}},
         "Open=NID_O|Opens a file, A=NID_X|B|C"},
        {"separators", {{"00.-", "text"}, {"01.--", "Dash"}}, "-, Dash=--"},
        {"fewer than two parts", {{"LABEL", "x"}, {"00", "x"}, {"00.NID_A", "A"}}, "A=NID_A"},
        {"an empty first part", {{".00.NID_A", "A"}}, ""},
        {"indices read as the C library reads them",
         {{"00x.NID_A", "A"}, {"1y.NID_B", "B"}, {"7.NID_C", "C"}},
         "A=NID_A, B=NID_B"},
        {"one name space, wherever the submenu's entries stand",
         {{"SUB.00.NID_S", "S"}, {"00.SUB.", "Sub|More"}},
         "Sub|More[S=NID_S]"},
        {"a submenu whose entries do not start at 0", {{"00.SUB.", "Sub"}, {"SUB.01.NID_B", "B"}}, "Sub"},
        {"nested submenus", {{"00.A.", "A"}, {"A.00.B...", "B"}, {"B.00.NID_X", "X"}}, "A[B[X=NID_X]]"},
        {"an item with submenu and notification id",
         {{"00.SUB.", "Sub"}, {"SUB.00.NID_X", "X"}, {"01.NID_Y", "Y"}},
         "Sub[X=NID_X], Y=NID_Y"},
        // Submenus that refer back to one in the chain are left out, not
        // expanded without end.
        {"a submenu inside itself", {{"00.S.", "S"}, {"S.00.S.", "again"}, {"S.01.NID_Y", "Y"}}, "S[Y=NID_Y]"},
        {"two submenus inside each other",
         {{"00.A.", "A"}, {"A.00.B.", "B"}, {"B.00.A.", "back"}, {"B.01.NID_X", "X"}},
         "A[B[X=NID_X]]"},
        {"a submenu used twice side by side",
         {{"00.S.", "S1"}, {"01.S.", "S2"}, {"S.00.NID_X", "X"}},
         "S1[X=NID_X], S2[X=NID_X]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RCPtr<LMenuDescriptor> menu = LMenuDescriptor::CreateFromKeyValuePairs(Pairs(c.pairs));
        // A menu is created even when no entry is usable; it then has no items. A null result has
        // to end the test here, because the next lines dereference the pointer.
        ASSERT_TRUE(menu);
        EXPECT_EQ(Dump(*menu), c.tree);
        EXPECT_FALSE(menu->GetParent());
        // Every built item is enabled and unchecked.
        for (std::uint32_t i = 0; i < menu->GetItemCount(); ++i) {
            EXPECT_TRUE(menu->GetItem(i)->IsEnabled());
            EXPECT_FALSE(menu->GetItem(i)->IsChecked());
        }
    }
}

// BuildLevel takes the lists already sorted out: the place in the list is the index, so the ids
// carry no number. The old item must be gone afterwards, and "NONE.", which has no list, is
// dropped without turning the result into an error.
TEST(MenuGrammar, BuildLevelReplacesTheItemsOfItsNode)
{
    const RCPtr<LMenuDescriptor> node(new LMenuDescriptor());
    ASSERT_GE(node->InsertNewItem(0, WString(u"Old"), WString(u"NID_OLD"), true, false), 0);
    LMenuDescriptor::PairLists lists;
    // The lists are keyed by the bare submenu name. The item's id has the closing dot, "SUB.", and
    // finds its children under "SUB".
    lists[WString(u"SUB")] = {Pair<WString, WString>(WString(u"NID_IN"), WString(u"In"))};
    const LMenuDescriptor::PairList list = {Pair<WString, WString>(WString(u"SUB."), WString(u"Sub")),
                                            Pair<WString, WString>(WString(u"NONE."), WString(u"None"))};
    EXPECT_EQ(LMenuDescriptor::BuildLevel(list, lists, node), S_OK);
    EXPECT_EQ(Dump(*node), "Sub[In=NID_IN]");
}

// Tests call Build before anything else, because Collect and the test bodies work on the root
// control of the window it sets up.
class ContextMenuTest : public Testing::SkinnedWindow {
protected:
    // The menus of the string table entries, dumped and joined by " / ".
    std::string Collect(const std::vector<IdText>& entries)
    {
        const RCPtr<LControl> control = ConstCastRCPtr(mWindow->GetRootControl());
        // An empty case means no table at all, not a table without entries, so the control is also
        // tried with a null table. Setting the table anew on each call keeps one case from seeing
        // the entries of the last.
        control->SetStringTable(entries.empty() ? ConstRCPtr<LStringTable>() : Table(entries));
        RCPtrArray<LMenuDescriptor> menus;
        // The result is 1 whether or not menus were found; the callers tell the cases apart by the
        // content of the array.
        EXPECT_EQ(control->ApplyContextMenuParams(menus), 1);
        std::string text;
        for (std::uint32_t i = 0; i < menus.GetCount(); ++i) {
            text += (i ? " / " : "") + Dump(*menus.GetData()[i]);
        }
        return text;
    }
};

TEST_F(ContextMenuTest, ContextMenuGroupsOfTheStringTable)
{
    Build(kNoClasses, "");
    // The part after "CONTEXT_MENU" names the group, and what follows the first dot obeys the menu
    // grammar, so RECENT is looked up within its own group. Groups are ordered as text, not as
    // numbers: "1", "10", "2" gives Y, X, Z. An entry without group suppresses the numbered
    // groups, and the bare id "CONTEXT_MENU" makes no menu.
    const struct {
        const char* name;
        std::vector<IdText> entries;
        const char* menus;
    } cases[] = {
        {"worked example",
         {{"CONTEXT_MENU0.00.NID_MENU_FILE_ITEM_1", "Select Firmware File"},
          {"CONTEXT_MENU0.01.-", ""},
          {"CONTEXT_MENU0.02.RECENT.", "Recent"},
          {"CONTEXT_MENU0.RECENT.00.NID_OPEN_RECENT", "Last file|Opens the last file"},
          {"MENU_LABEL.00", "File"}},
         "Select Firmware File=NID_MENU_FILE_ITEM_1, -, Recent[Last file=NID_OPEN_RECENT|Opens the last file]"},
        {"the form without group wins", {{"CONTEXT_MENU.00.NID_A", "A"}, {"CONTEXT_MENU0.00.NID_B", "B"}}, "A=NID_A"},
        {"two groups", {{"CONTEXT_MENU2.00.NID_B", "B"}, {"CONTEXT_MENU0.00.NID_A", "A"}}, "A=NID_A / B=NID_B"},
        {"groups in ordinal order",
         {{"CONTEXT_MENU10.00.NID_X", "X"}, {"CONTEXT_MENU1.00.NID_Y", "Y"}, {"CONTEXT_MENU2.00.NID_Z", "Z"}},
         "Y=NID_Y / X=NID_X / Z=NID_Z"},
        {"no menu entries", {{"MENU_LABEL.00", "File"}, {"CONTEXT_MENU", "x"}}, ""},
        {"no string table", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Collect(c.entries), c.menus);
    }
}

TEST(MenuLabels, CaptionsByNumber)
{
    // The number after "MENU_LABEL." is the caption's place in the list, and numbers left out
    // become empty captions: 00 and 02 give three captions with an empty one between. "0" and "00"
    // are the same number; the text of "00" wins, and the list still has two places. Numbers below
    // 0 or above 1000 are ignored and do not lengthen the list.
    const struct {
        const char* name;
        std::vector<IdText> entries;
        std::uint32_t count;
        const char* captions; // of the first ten, joined by "/"
    } cases[] = {
        {"one", {{"MENU_LABEL.00", "File"}}, 1, "File"},
        {"a gap", {{"MENU_LABEL.00", "File"}, {"MENU_LABEL.02", "Help"}}, 3, "File//Help"},
        {"one number twice: the later id", {{"MENU_LABEL.0", "A"}, {"MENU_LABEL.00", "B"}}, 2, "B/"},
        {"the largest number", {{"MENU_LABEL.1000", "Z"}}, 1001, "/////////"},
        // Larger numbers would make lists of any length.
        {"beyond the largest number", {{"MENU_LABEL.1001", "Z"}, {"MENU_LABEL.00", "File"}}, 1, "File"},
        {"the largest int", {{"MENU_LABEL.2147483647", "Z"}}, 0, ""},
        {"negative", {{"MENU_LABEL.-1", "N"}, {"MENU_LABEL.01", "Edit"}}, 2, "/Edit"},
        {"other ids", {{"MENU_LABEL", "x"}, {"MENU_LABELS.0", "y"}}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WStringArray captions;
        LMenuDescriptor::CollectMenuLabels(Table(c.entries), captions);
        // The count must match before the texts are compared, since the check of index 1000
        // further down reads the array directly.
        ASSERT_EQ(captions.GetCount(), c.count);
        std::string text;
        // Ten captions are enough to compare and keep the case with 1001 captions readable: ten
        // empty ones joined give nine slashes. Its last caption is checked separately.
        for (std::uint32_t i = 0; i < captions.GetCount() && i < 10; ++i) {
            text += (i ? "/" : "") + Narrow(captions.GetData()[i]);
        }
        EXPECT_EQ(text, c.captions);
        if (c.count == 1001) {
            EXPECT_EQ(Narrow(captions.GetData()[1000]), "Z");
        }
    }
    WStringArray captions;
    // The array starts filled, to show that a null table empties it and does not leave the
    // caller's old captions in place.
    captions.Add(WString(u"old"));
    LMenuDescriptor::CollectMenuLabels(nullptr, captions);
    EXPECT_EQ(captions.GetCount(), 0u);
}

TEST(MenuHotKeyTexts, FirstBindingOfTheFirstSourceThatHasOne)
{
    const auto key = [](const char* text) { return KeyCode::FromString(WString(text)); };
    // The expected texts come from KeyCode itself, so the test fixes which binding is chosen and
    // not how a key is spelled.
    const auto accelerator = [&](const char* text) { return Narrow(KeyCode::GetAcceleratorText(key(text).code)); };
    LKeyBindingMap owner;
    LKeyBindingMap application;
    // NID_OPEN is bound in both maps to different keys. The owner's map is passed first, so its
    // Ctrl+O must win over the F5 of the application's map.
    ASSERT_EQ(owner.AddBinding(key("Ctrl+VKEY_O"), WString(u"NID_OPEN")), S_OK);
    ASSERT_EQ(application.AddBinding(key("VKEY_F5"), WString(u"NID_OPEN")), S_OK);
    ASSERT_EQ(application.AddBinding(key("Ctrl+VKEY_S"), WString(u"NID_SAVE")), S_OK);
    // A second key for the same id in the same map: the menu shows the one added first, Ctrl+S.
    ASSERT_EQ(application.AddBinding(key("Ctrl+Shift+VKEY_S"), WString(u"NID_SAVE")), S_OK);

    // NID_SAVE stands at the top level and in a submenu to show that the assignment goes down the
    // tree. NID_NONE has no binding and must stay without text.
    const RCPtr<LMenuDescriptor> menu = LMenuDescriptor::CreateFromKeyValuePairs(Pairs({{"00.NID_OPEN", "Open"},
                                                                                        {"01.NID_SAVE", "Save"},
                                                                                        {"02.SUB.", "More"},
                                                                                        {"SUB.00.NID_SAVE", "Save"},
                                                                                        {"03.NID_NONE", "None"},
                                                                                        {"04.NID_SAVE", "Kept"}}));
    // A hot-key text that is already set is kept, although NID_SAVE has a binding that would
    // supply one.
    menu->GetItem(4)->SetHotKeyText(WString(u"F12"));
    // The null between the two maps must be passed over, and the search goes on to the
    // application's map, the only one that knows NID_SAVE.
    EXPECT_EQ(LMenuDescriptor::AssignHotKeyTexts(menu, {&owner, nullptr, &application}), S_OK);
    EXPECT_EQ(Dump(*menu), "Open=NID_OPEN~" + accelerator("Ctrl+VKEY_O") + ", Save=NID_SAVE~" +
                               accelerator("Ctrl+VKEY_S") + ", More[Save=NID_SAVE~" + accelerator("Ctrl+VKEY_S") +
                               "], None=NID_NONE, Kept=NID_SAVE~F12");
    EXPECT_EQ(LMenuDescriptor::AssignHotKeyTexts(nullptr, {&owner}), E_INVALIDARG);
}

TEST(MenuDescriptor, ItemsLinksAndCopies)
{
    const RCPtr<LMenuDescriptor> menu(new LMenuDescriptor());
    // Inserting returns the position of the new item. A goes in at 0 after B and so pushes B to
    // index 1, which the index checks below rely on. B is disabled and checked, unlike A, so that
    // mixed-up flags would show.
    EXPECT_EQ(menu->InsertNewItem(0, WString(u"B"), WString(u"NID_B"), false, true), 0);
    EXPECT_EQ(menu->InsertNewItem(0, WString(u"A"), WString(u"NID_A"), true, false), 0);
    const RCPtr<LMenuItemDescriptor> late(
        new LMenuItemDescriptor(WString(u"Z"), WString(u"NID_Z"), true, false, false));
    // With two items, index 3 would leave a gap and is refused. The refused item must stay
    // unlinked, as a parent set too early would point to a menu that does not hold it.
    EXPECT_EQ(menu->InsertItem(3, late), E_INVALIDARG);
    EXPECT_FALSE(late->GetParent()) << "an item not inserted has no parent";
    EXPECT_EQ(menu->InsertItem(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(menu->GetItem(1)->InsertNewItem(0, WString(u"C"), WString(u"NID_C"), true, true), 0);
    EXPECT_EQ(Dump(*menu), "A=NID_A, B=NID_B[C=NID_C]");
    EXPECT_EQ(Narrow(menu->GetItem(0)->ToString()), "A");

    MenuItemState state;
    EXPECT_EQ(menu->GetItemInfo(1, state), S_OK);
    EXPECT_FALSE(state.enabled);
    EXPECT_TRUE(state.checked);
    EXPECT_EQ(Narrow(state.label), "B");
    // The state still holds B's values from the call before, so the check that follows proves that
    // a failed call clears them.
    EXPECT_EQ(menu->GetItemInfo(2, state), E_INVALIDARG);
    EXPECT_FALSE(state.enabled || state.checked || !state.label.IsEmpty()) << "cleared";

    // The copy is deep: changing it leaves the original alone.
    menu->GetItem(1)->GetItem(0)->SetHotKeyText(WString(u"Ctrl+C"));
    menu->GetItem(1)->GetItem(0)->SetStatusText(WString(u"Copies"));
    const RCPtr<LMenuDescriptor> copy = menu->CreateMenuCopy();
    EXPECT_EQ(Dump(*copy), "A=NID_A, B=NID_B[C=NID_C|Copies~Ctrl+C]");
    // Dump shows neither enabled nor checked, so the copied flags need checks of their own: B
    // disabled, C checked.
    EXPECT_EQ(copy->GetItemInfo(1, state), S_OK);
    EXPECT_FALSE(state.enabled);
    EXPECT_TRUE(copy->GetItem(1)->GetItem(0)->IsChecked());
    copy->GetItem(1)->GetItem(0)->SetLabel(WString(u"changed"));
    EXPECT_EQ(Narrow(menu->GetItem(1)->GetItem(0)->GetLabel()), "C");
    const RCPtr<LMenuItemDescriptor> itemCopy = menu->GetItem(1)->CreateItemCopy();
    // Copying an item from inside a tree gives a detached node. Dump then prints the items below
    // the copy of B, not B itself.
    EXPECT_FALSE(itemCopy->GetParent());
    EXPECT_EQ(Dump(*itemCopy), "C=NID_C|Copies~Ctrl+C");

    // The parent links count as the parent's internal references.
    EXPECT_EQ(menu->GetInternalRefCount(), 2);
    // This reference keeps B alive while the menu lets go of it, so its cleared parent link and
    // its remaining child can be looked at afterwards.
    const RCPtr<LMenuItemDescriptor> kept = menu->GetItem(1);
    EXPECT_EQ(menu->RemoveAllItems(), S_OK);
    EXPECT_EQ(menu->GetItemCount(), 0u);
    EXPECT_EQ(menu->GetInternalRefCount(), 0);
    EXPECT_FALSE(kept->GetParent());
    EXPECT_EQ(kept->GetItemCount(), 1u) << "only the node's own items go";
}

// A popup that records what the control base asks of it.
class RecordingPopup : public LControl, public IContextMenuPopup {
public:
    using LControl::LControl;
    // Notes whether the popup is visible at the moment it gets its menu, so that the log shows the
    // menu arriving before anything is on screen.
    ZEKRESULT SetMenuDescriptor(const RCPtr<LMenuDescriptor>& menu) override
    {
        calls.push_back("menu " + Dump(*menu) + (IsVisible() ? " shown" : " hidden"));
        return S_OK;
    }
    ZEKRESULT SetOwner(const ConstRCPtr<LNotificationReceiver>& owner) override
    {
        calls.push_back(owner ? "owner" : "no owner");
        return S_OK;
    }
    ZEKRESULT PopUp() override
    {
        calls.push_back("pop up");
        return S_OK;
    }
    // Shared by all instances, because the popup is created inside the control and the test has no
    // pointer to it when the calls happen. The log outlives each popup and must be cleared before
    // each step that is checked.
    static std::vector<std::string> calls;
};
std::vector<std::string> RecordingPopup::calls;

class OwnerControl : public LControl {
public:
    OwnerControl(const ConstRCPtr<LControl>& parent, const char* name) : LControl(parent, WString(name)) {}
    // Runs creation as a separate step after the constructor; the test passes a null root window.
    void Finish(const ConstRCPtr<LRootWindow>& root) { RunCreation(nullptr, root); }
    // Logs whether the popup already has this control as its parent when the hook runs, in the
    // same list as the popup's own calls, so one comparison covers the order of both.
    void OnContextMenuOpening(const RCPtr<LControl>& popup) override
    {
        RecordingPopup::calls.push_back(std::string("opening ") +
                                        (popup->GetParent().Get() == this ? "child" : "elsewhere"));
    }
};

TEST_F(ContextMenuTest, ARightClickShowsTheContextMenuThroughTheSkinsPopup)
{
    Build(R"({"class": "Test.Popup", "skin": "Std", "lookList": ["T.grey"]})", "",
          Control("contextMenu", "Test.Popup", "Std", 0, 0, 100, 50));
    // The skin names the class "Test.Popup" for "contextMenu". Registering it after Build is early
    // enough, since the popup is only created by the right click.
    ASSERT_EQ(mFactory->RegisterControlClass(WString(u"Test.Popup"), &LControl::Create<RecordingPopup>), S_OK);
    const RCPtr<LControl> main = ConstCastRCPtr(mWindow->GetRootControl());
    const RCPtr<OwnerControl> owner(new OwnerControl(main, "owner"));
    owner->Finish(nullptr);
    RecordingPopup::calls.clear();

    const RCPtr<LMenuDescriptor> menu = LMenuDescriptor::CreateFromKeyValuePairs(Pairs({{"00.NID_A", "A"}}));
    ASSERT_EQ(owner->SetContextMenu(menu), S_OK);
    EXPECT_EQ(owner->GetContextMenu().Get(), menu.Get());
    ASSERT_EQ(owner->OnRightClick(LMouseButtonParam::Create(LMouseButtonParam::kRight, PointLong(5, 5), 0, 0, 0, 0)),
              S_OK);
    // The order is the point: the menu is set on a hidden popup, then the control's opening hook
    // runs with the popup already its child, then the popup opens. No owner call appears, because
    // no receiver has been set yet.
    EXPECT_EQ(RecordingPopup::calls, (std::vector<std::string>{"menu A=NID_A hidden", "opening child", "pop up"}));
    ASSERT_EQ(owner->GetChildCount(), 1u);
    // A popup removes itself when it closes.
    const RCPtr<LControl> popup = ConstCastRCPtr(owner->GetChildAt(0));
    // The children list is given a raw pointer; the local reference keeps the popup alive for the
    // release call that follows.
    owner->GetChildren().Remove(popup.Get());
    popup->ReleaseCircularReferences();

    // With a receiver set, it becomes the popup's owner.
    RecordingPopup::calls.clear();
    // This time the menu is applied directly, without a click. The receiver must be the first
    // thing the popup is told, before it gets the menu.
    ASSERT_EQ(owner->SetContextMenuReceiver(main), S_OK);
    EXPECT_EQ(owner->ApplyContextMenu(menu), S_OK);
    ASSERT_FALSE(RecordingPopup::calls.empty());
    EXPECT_EQ(RecordingPopup::calls.front(), "owner");
    EXPECT_EQ(owner->ApplyContextMenu(nullptr), E_INVALIDARG);

    // A control without context menu shows none.
    RecordingPopup::calls.clear();
    ASSERT_EQ(owner->SetContextMenu(nullptr), S_OK);
    owner->OnRightClick(LMouseButtonParam::Create(LMouseButtonParam::kRight, PointLong(5, 5), 0, 0, 0, 0));
    EXPECT_TRUE(RecordingPopup::calls.empty());
    // The receiver link to an ancestor is an ordinary reference.
    owner->SetContextMenuReceiver(nullptr);
}

TEST_F(ContextMenuTest, WithoutAPopupInTheSkinNothingIsLeftBehind)
{
    // "contextMenu" makes a plain control.
    Build(kNoClasses, "", Control("contextMenu", "Test.Window", "Std", 0, 0, 100, 50));
    const RCPtr<LControl> main = ConstCastRCPtr(mWindow->GetRootControl());
    // The count from before the attempt is the reference: a control that was created and then
    // turned down as a popup must not stay among the children.
    const std::uint32_t children = main->GetChildCount();
    const RCPtr<LMenuDescriptor> menu = LMenuDescriptor::CreateFromKeyValuePairs(Pairs({{"00.NID_A", "A"}}));
    // The control made from the skin does not implement IContextMenuPopup, so the call fails and
    // does not show some other control in its place.
    EXPECT_EQ(main->ApplyContextMenu(menu), E_FAIL);
    EXPECT_EQ(main->GetChildCount(), children);
}

TEST_F(ContextMenuTest, TheMenusHotKeysReachTheControlWhileTheMenuIsClosed)
{
    Build(kNoClasses, "");
    const RCPtr<LControl> main = ConstCastRCPtr(mWindow->GetRootControl());
    LKeyBindingMap& keys = ConstCastRawPointer(mApp->GetHotKeyManager())->GetKeyBindings();
    // The key is bound before the menu is set, so that the id already has a key when
    // SetContextMenu looks for the items to connect.
    ASSERT_EQ(keys.AddBinding(KeyCode::FromString(WString(u"Ctrl+VKEY_O")), WString(u"NID_TEST_MENU_OPEN")), S_OK);
    // The bound id sits in a submenu, to show that nested items are connected too; the id at the
    // top level has no key and serves as the counterexample.
    const RCPtr<LMenuDescriptor> menu = LMenuDescriptor::CreateFromKeyValuePairs(
        Pairs({{"00.SUB.", "Sub"}, {"SUB.00.NID_TEST_MENU_OPEN", "Open"}, {"01.NID_TEST_MENU_FREE", "Free"}}));
    // An id counts as bound when the handler found for it is ForwardHotKeyCommand itself, not
    // merely when some handler exists.
    const auto bound = [&](const WChar* id) {
        return main->GetNotificationHandler()->FindNotificationHandler(nullptr, id) == &LControl::ForwardHotKeyCommand;
    };
    ASSERT_EQ(main->SetContextMenu(menu), S_OK);
    EXPECT_TRUE(bound(u"NID_TEST_MENU_OPEN"));
    EXPECT_FALSE(bound(u"NID_TEST_MENU_FREE")) << "no key is bound to it";
    ASSERT_EQ(main->SetContextMenu(nullptr), S_OK);
    EXPECT_FALSE(bound(u"NID_TEST_MENU_OPEN")) << "unbound with the menu";
}

TEST(MenuItemUpdate, TheControlBaseChangesNothing)
{
    const RCPtr<LControl> control(new LControl(WString(u"c")));
    // Both flags are set and the label is filled, so that a reset to default values would be
    // noticed as well.
    MenuItemState state{true, true, WString(u"Label")};
    // The base answers 1, not S_OK, and leaves the passed state as it was, even with a null first
    // argument.
    EXPECT_EQ(control->UpdateMenuItem(nullptr, 0, WString(u"NID_X"), state), 1);
    EXPECT_TRUE(state.enabled && state.checked);
    EXPECT_EQ(Narrow(state.label), "Label");
}

} // namespace
} // namespace ZEK
