#include "ZEKFramework/ControlBase/Control.h"

#include "Support/DescriptorEntries.h"
#include "Support/Narrow.h"
#include "Support/TestApplication.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/CreateParamTable.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/System/GlobalHotKeyManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ZEK {
namespace {

using Testing::Narrow;
using Testing::SetBooleanCreateParams;
using Testing::SetEnglishStrings;

// What the controls and recorders of a test saw, in order.
std::vector<std::string> gLog;

// A control that logs the commands raised on it ("name:NID_CMD_...") and the
// sibling keys offered to it by a container ("ask name"), and that may refuse
// to give up the focus.
class FocusControl : public LControl {
public:
    using LControl::LControl;

    bool QueryDefaultTrue() const override { return !refuses; }
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override
    {
        const std::string id = Narrow(notificationRCPtr->GetName());
        if (id.starts_with("NID_CMD")) {
            gLog.push_back(Narrow(GetName()) + ":" + id);
        }
        LControl::ReceiveNotification(distributorRCPtr, notificationRCPtr);
    }
    ZEKRESULT OnKeyBindingKey(const ConstRCPtr<LNotificationDistributor>& distributorRCPtr,
                              const ConstRCPtr<LNotification>& notificationRCPtr) override
    {
        if (distributorRCPtr) {
            gLog.push_back("ask " + Narrow(GetName()));
        }
        return LControl::OnKeyBindingKey(distributorRCPtr, notificationRCPtr);
    }

    bool refuses = false;
};

// A notification client that logs what it receives as "prefix id".
class Recorder : public LNotificationClient {
public:
    explicit Recorder(std::string prefix) : mPrefix(std::move(prefix)) {}
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override
    {
        gLog.push_back(mPrefix + " " + Narrow(notificationRCPtr->GetName()));
    }

private:
    std::string mPrefix;
};

// One control of a test tree: name, tab stop, create parameters (Boolean),
// string-table entries and children.
struct Node {
    const char* name;
    std::int32_t tab;
    std::vector<std::pair<const char*, const char*>> params;
    std::vector<std::pair<const char*, const char*>> strings;
    std::vector<Node> children;
};

ConstRCPtr<LControlDescriptor> Build(const Node& node)
{
    ConstRCPtr<LControlDescriptor> d =
        LControlDescriptor::Create(WString(u"Test.Focus"), WString(node.name), WString(u"Test.Owner"), WString(u"Std"));
    LControlDescriptor& descriptor = *ConstCastRawPointer(d);
    RCPtr<LLayoutDescriptor> layout(ConstCastRCPtr(LLayoutDescriptor::Create()));
    layout->tabStop = node.tab;
    descriptor.SetLayoutDescriptor(layout);
    SetBooleanCreateParams(descriptor, node.params);
    SetEnglishStrings(descriptor, node.strings);
    for (const Node& child : node.children) {
        descriptor.InsertSubControl(Build(child));
    }
    return d;
}

KeyCode Key(std::uint8_t virtualKey, std::int32_t modifiers)
{
    return KeyCode(virtualKey, true, 0, modifiers);
}

constexpr std::uint8_t kTab = 0x09;
constexpr std::int32_t kShift = Modifier::kShift | Modifier::kLeftShift;
constexpr std::int32_t kCtrl = Modifier::kCtrl | Modifier::kLeftCtrl;

// A tree built from nodes in a root window, every control shown (10 x 10).
class FocusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLog.clear();
        mFactory = new LControlFactory(WString(u"FocusTests"));
        mFactory->RegisterControlClass(WString(u"Test.Focus"), &LControl::Create<FocusControl>);
        mApplication = new Testing::TestApplication(mFactory);
        mWindow = LRootWindow::Create();
    }
    void TearDown() override
    {
        ConstCastRawPointer(mWindow)->ReleaseCircularReferences();
        mTop = nullptr;
        mWindow = nullptr;
        mApplication = nullptr;
    }

    void Create(const Node& top)
    {
        mTop = ConstCastRCPtr(mFactory->CreateControl(Build(top), nullptr));
        ASSERT_TRUE(mTop);
        Show(*mTop);
        mTop->SetRootWindow(mWindow);
        ConstCastRawPointer(mWindow)->SetRootControl(mTop);
    }

    static void Show(LControl& control)
    {
        control.SetRect(RectDouble(0, 0, 10, 10));
        for (std::uint32_t i = 0; i < control.GetChildCount(); ++i) {
            Show(*ConstCastRawPointer(control.GetChildAt(i)));
        }
    }

    // The control of that name anywhere in the tree.
    FocusControl* C(const char* name) const { return Find(*mTop, WString(name)); }
    static FocusControl* Find(LControl& control, const WString& name)
    {
        if (control.GetName() == name) {
            return dynamic_cast<FocusControl*>(&control);
        }
        for (std::uint32_t i = 0; i < control.GetChildCount(); ++i) {
            if (FocusControl* found = Find(*ConstCastRawPointer(control.GetChildAt(i)), name)) {
                return found;
            }
        }
        return nullptr;
    }

    std::string Focus() const
    {
        const ConstRCPtr<LControl>& focus = mWindow->GetFocusControl();
        return focus ? Narrow(focus->GetName()) : "";
    }

    // Every control with the focus or containing it, as "name" / "(name)".
    std::string Chain() const
    {
        std::string chain;
        Collect(*mTop, chain);
        return chain;
    }
    static void Collect(const LControl& control, std::string& chain)
    {
        if (control.HasFocus() || control.ContainsFocus()) {
            const std::string name = Narrow(control.GetName());
            chain += (chain.empty() ? "" : " ") + (control.HasFocus() ? name : "(" + name + ")");
            // The condition set was updated along with the flags.
            const std::uint32_t conditions = control.GetConditionsParam()->GetConditions();
            EXPECT_EQ((conditions & LControl::kHasFocus) != 0, control.HasFocus()) << name;
            EXPECT_EQ((conditions & LControl::kContainsFocus) != 0, control.ContainsFocus()) << name;
        }
        for (std::uint32_t i = 0; i < control.GetChildCount(); ++i) {
            Collect(*control.GetChildAt(i), chain);
        }
    }

    // A key from the window to the focused control.
    void Press(const KeyCode& key)
    {
        const ConstRCPtr<LControl> focus = mWindow->GetFocusControl();
        ASSERT_TRUE(focus);
        ConstCastRawPointer(focus)->OnKey(LKeyParam::Create(key));
    }

    RCPtr<LControlFactory> mFactory;
    RCPtr<Testing::TestApplication> mApplication;
    ConstRCPtr<LRootWindow> mWindow;
    RCPtr<LControl> mTop;
};

// ---------------------------------------------------------------------------
// Focus and Tab order

const Node kTabTree{"top",
                    0,
                    {},
                    {},
                    {{"a", 1, {}, {}, {}},
                     {"box",
                      2,
                      {},
                      {},
                      {{"label", -3, {}, {}, {}},
                       {"b1", 1, {}, {}, {}},
                       {"b2", 2, {}, {}, {}},
                       {"deep", 4, {}, {}, {{"d1", 1, {}, {}, {}}, {"d2", 2, {}, {}, {}}}}}},
                     {"c", 3, {}, {}, {}},
                     {"wants", 4, {{"WANTS_TAB", "true"}}, {}, {}},
                     {"solo", 5, {}, {}, {{"s1", 1, {}, {}, {}}, {"tag", -1, {}, {}, {}}}},
                     {"plate", 6, {{"NOT_FOCUSABLE", "true"}}, {}, {{"knob", 1, {}, {}, {}}}}}};

TEST_F(FocusTest, TabAndShiftTabFollowTheTabOrderAcrossNestedContainers)
{
    struct Case {
        const char* from;
        std::int32_t modifiers;
        const char* hidden;
        const char* expected;
    };
    const Case cases[] = {
        {"a", 0, nullptr, "b1"},            // into a container: its first focusable child
        {"b1", 0, nullptr, "b2"},           // the label (tab stop -3) is skipped
        {"b2", 0, nullptr, "d1"},           // into a nested container
        {"d2", 0, nullptr, "d1"},           // a window key stays inside and wraps
        {"d1", kShift, nullptr, "d2"},      // and backwards
        {"b1", kShift, nullptr, "d2"},      // wraps backwards into the nested container's last
        {"c", kShift, nullptr, "d2"},       // into a container backwards: its last focusable descendant
        {"a", kShift, nullptr, "s1"},       // wraps at the top; the not-focusable plate is skipped
        {"c", 0, nullptr, "wants"},         //
        {"wants", 0, nullptr, "wants"},     // a control that wants Tab keeps it
        {"wants", kCtrl, nullptr, "wants"}, // Ctrl+Tab included
        {"s1", 0, nullptr, "s1"},           // the only focusable child keeps the focus
        {"s1", kShift, nullptr, "s1"},      //
        {"a", 0, "box", "c"},               // a hidden container's children are skipped
        {"c", kShift, "box", "a"},          //
        {"b2", kCtrl, nullptr, "c"},        // Ctrl+Tab leaves the container as a plain Tab
        {"b1", kCtrl, nullptr, "c"},        //
        {"b1", kCtrl | kShift, nullptr, "a"},
        {"d1", kCtrl, nullptr, "c"}, // the nested container is last in box: the wrap leaves box too
        {"d1", kCtrl | kShift, nullptr, "b2"},
        {"c", kCtrl, nullptr, "c"},  // at the top the next root window takes it
        {"s1", kCtrl, nullptr, "s1"} // solo is last at the top: the wrap leaves the window
    };
    for (const Case& c : cases) {
        Create(kTabTree);
        ASSERT_EQ(C(c.from)->RequestFocus(true), S_OK) << c.from;
        ASSERT_EQ(Focus(), c.from);
        if (c.hidden) {
            C(c.hidden)->SetVisible(false);
        }
        Press(Key(kTab, c.modifiers));
        EXPECT_EQ(Focus(), c.expected) << c.from << " modifiers " << c.modifiers;
        ConstCastRawPointer(mWindow)->ReleaseCircularReferences();
        mWindow = LRootWindow::Create();
    }
}

TEST_F(FocusTest, AFocusedControlHiddenOrDisabledHandsTheFocusOnInTabOrder)
{
    struct Case {
        const char* focus;
        const char* gone; // hidden, or disabled with disable set
        bool disable;
        const char* expected;
    };
    const Case cases[] = {
        {"c", "c", false, "wants"},     // on to the next, not back to the first
        {"c", "c", true, "wants"},      //
        {"b1", "b1", false, "b2"},      //
        {"b2", "b2", false, "d1"},      // into the next container
        {"d2", "d2", false, "d1"},      // wraps inside its own container
        {"b2", "box", false, "c"},      // a container with the focus inside it
        {"wants", "wants", true, "s1"}, //
        {"s1", "s1", false, "solo"},    // nothing else to take it: the container itself
    };
    for (const Case& c : cases) {
        Create(kTabTree);
        ASSERT_EQ(C(c.focus)->RequestFocus(true), S_OK) << c.focus;
        if (c.disable) {
            C(c.gone)->SetEnabled(false);
        } else {
            C(c.gone)->SetVisible(false);
        }
        EXPECT_EQ(Focus(), c.expected) << c.gone << (c.disable ? " disabled" : " hidden");
        ConstCastRawPointer(mWindow)->ReleaseCircularReferences();
        mWindow = LRootWindow::Create();
    }
}

TEST_F(FocusTest, RequestFocusPassesDownAndMarksTheChain)
{
    struct Case {
        const char* target;
        bool forward;
        ZEKRESULT result;
        const char* chain;
    };
    const Case cases[] = {
        {"box", true, S_OK, "(top) (box) b1"},
        {"box", false, S_OK, "(top) (box) (deep) d2"},
        {"top", true, S_OK, "(top) a"},
        {"top", false, S_OK, "(top) (solo) s1"},
        {"a", false, S_OK, "(top) a"},
        {"label", true, 1, ""}, // not focusable, and no focus in the window yet
        {"knob", true, 1, ""},  // inside a not-focusable container
    };
    for (const Case& c : cases) {
        Create(kTabTree);
        EXPECT_EQ(C(c.target)->RequestFocus(c.forward), c.result) << c.target;
        EXPECT_EQ(Chain(), c.chain) << c.target;
        ConstCastRawPointer(mWindow)->ReleaseCircularReferences();
        mWindow = LRootWindow::Create();
    }
}

TEST_F(FocusTest, NewFocusClearsTheOldChain)
{
    Create(kTabTree);
    ASSERT_EQ(C("d1")->RequestFocus(true), S_OK);
    EXPECT_EQ(Chain(), "(top) (box) (deep) d1");
    ASSERT_EQ(C("c")->RequestFocus(true), S_OK);
    EXPECT_EQ(Chain(), "(top) c");
    EXPECT_EQ(Focus(), "c");

    // A control that cannot take the focus leaves it where it is.
    EXPECT_EQ(C("label")->RequestFocus(true), S_OK);
    EXPECT_EQ(Chain(), "(top) c");

    // Up from a descendant to a container that can take the focus itself.
    ASSERT_EQ(C("b2")->RequestFocus(true), S_OK);
    C("b1")->SetVisible(false);
    C("deep")->SetVisible(false);
    C("b2")->SetVisible(false);
    EXPECT_EQ(Chain(), "(top) box");
    EXPECT_EQ(Focus(), "box");
}

TEST_F(FocusTest, RefusalsAndMissingTargetsGiveFail)
{
    Create(kTabTree);
    ASSERT_EQ(C("a")->RequestFocus(true), S_OK);
    C("a")->refuses = true;
    EXPECT_EQ(C("c")->RequestFocus(true), E_FAIL);
    EXPECT_EQ(Chain(), "(top) a");
    C("a")->refuses = false;

    // A control outside any window has no root control to fall back on.
    RCPtr<LControl> lone(new FocusControl(WString(u"lone")));
    EXPECT_EQ(lone->RequestFocus(true), E_FAIL);

    // The root control, unable to place the focus, does not ask itself again.
    mTop->SetNotFocusable(true);
    EXPECT_EQ(mTop->RequestFocus(true), 1);
    EXPECT_EQ(Chain(), "(top) a");
}

TEST_F(FocusTest, FocusableChildSearchEndsWhenTheFirstInTabOrderIsGone)
{
    // solo's tab order: tag (hidden), s1 (shown, but inside a container that
    // is not focusable): the walk from tag never comes back to it.
    Create(kTabTree);
    C("tag")->SetVisible(false);
    C("solo")->SetNotFocusable(true);
    EXPECT_FALSE(C("solo")->FirstFocusableChild());
    EXPECT_FALSE(C("solo")->LastFocusableChild());
}

TEST_F(FocusTest, NotFocusableKeepsTheTabStopSign)
{
    struct Case {
        std::int32_t tab;
        bool notFocusable;
        std::int32_t expectedTab;
    };
    const Case cases[] = {{-3, false, 3}, {0, true, -1}, {5, true, -5}, {-2, true, -2}, {4, false, 4}};
    RCPtr<LControl> parent(new FocusControl(WString(u"parent")));
    for (const Case& c : cases) {
        RCPtr<LControl> control(new FocusControl(parent, WString(u"child")));
        ConstCastRawPointer(control->GetLayout())->tabStop = c.tab;
        control->SetNotFocusable(c.notFocusable);
        EXPECT_EQ(control->IsNotFocusable(), c.notFocusable) << c.tab;
        EXPECT_EQ(control->GetLayout()->tabStop, c.expectedTab) << c.tab;
        control->Detach();
    }

    // A created control with tab stop -3 is not focusable; made focusable it
    // takes tab stop 3 and its place in the tab order.
    Create(kTabTree);
    FocusControl* label = C("label");
    EXPECT_TRUE(label->IsNotFocusable());
    EXPECT_EQ(label->RequestFocus(true), 1);
    EXPECT_EQ(C("box")->GetChildren().GetAt(0, LControl::kTabOrder).Get(), label);
    label->SetNotFocusable(false);
    EXPECT_EQ(label->GetLayout()->tabStop, 3);
    ASSERT_EQ(C("b2")->RequestFocus(true), S_OK);
    Press(Key(kTab, 0));
    EXPECT_EQ(Focus(), "label");

    // Made not focusable while it has the focus, it hands the focus back.
    label->SetNotFocusable(true);
    EXPECT_EQ(label->GetLayout()->tabStop, -3);
    EXPECT_EQ(Chain(), "(top) (box) b1");
}

TEST_F(FocusTest, APressFocusesTheNearestAncestorThatMayTakeTheFocus)
{
    struct Case {
        const char* container;
        const char* child;
        bool island;
        const char* chain;
    };
    const Case cases[] = {
        // The container passes the focus to its first focusable child.
        {"box", "label", false, "(top) (box) b1"},
        // A not-focusable container passes the request further up.
        {"plate", "knob", false, "(top) a"},
        // A focus island takes the focus inside a not-focusable container.
        {"knob", "knob", true, "(top) (plate) knob"},
    };
    for (const Case& c : cases) {
        Create(kTabTree);
        C("knob")->SetFocusIsland(c.island);
        EXPECT_EQ(C(c.container)->PassFocusRequest(ConstRCPtr<LControl>(C(c.child))), S_OK);
        EXPECT_EQ(Chain(), c.chain) << c.container;
        ConstCastRawPointer(mWindow)->ReleaseCircularReferences();
        mWindow = LRootWindow::Create();
    }
}

// ---------------------------------------------------------------------------
// Keys

class KeyTest : public FocusTest {
protected:
    void SetUp() override
    {
        FocusTest::SetUp();
        mCenter = LNotificationCenterManager::GetDefaultNotificationCenter();
        mWindowRecorder = new Recorder("window");
        mAppRecorder = new Recorder("app");
        // Posted window commands reach the window's clients (attached here in
        // case the window has not attached its queue yet).
        mWindow->GetNotificationQueue()->AttachDistributor(mWindow);
    }
    void TearDown() override
    {
        mCenter->DiscardQueued();
        mWindowRecorder->ShutdownNotificationClient();
        mAppRecorder->ShutdownNotificationClient();
        FocusTest::TearDown();
    }

    // Binds a window hot key and an application hot key; both recorders
    // listen for them.
    void Bind(const char* windowKey, const WChar* windowCommand, const char* appKey, const WChar* appCommand)
    {
        ConstCastRawPointer(mWindow->GetHotKeyManager())
            ->GetKeyBindings()
            .AddBinding(KeyCode::FromString(WString(windowKey)), WString(windowCommand));
        if (appKey) {
            ConstCastRawPointer(mApplication->GetHotKeyManager())
                ->GetKeyBindings()
                .AddBinding(KeyCode::FromString(WString(appKey)), WString(appCommand));
        }
        for (const WChar* id : {windowCommand, appCommand}) {
            mWindowRecorder->RegisterForNotification(mWindow, id);
            mAppRecorder->RegisterForNotification(mCenter, id);
        }
    }

    // Delivers what the window and the default centre queued.
    void Deliver()
    {
        ConstCastRawPointer(mWindow)->ProcessIdle(false);
        LNotificationCenterManager::DispatchAll(false);
    }

    RCPtr<LNotificationCenter> mCenter;
    RCPtr<Recorder> mWindowRecorder;
    RCPtr<Recorder> mAppRecorder;
};

const Node kKeyTree{"top",
                    0,
                    {},
                    {},
                    {{"panel",
                      1,
                      {},
                      {},
                      {{"k1", 1, {}, {{"LHK.NID_CMD_K1", "Ctrl+VKEY_K"}}, {}},
                       {"k2", 2, {}, {{"LHK.NID_CMD_K2", "Ctrl+VKEY_K"}, {"LHK.NID_CMD_J", "Ctrl+VKEY_J"}}, {}},
                       {"plain", 3, {}, {}, {}}}},
                     {"outer", 2, {}, {{"LHK.NID_CMD_OUTER", "Ctrl+VKEY_L"}}, {}}}};

TEST_F(KeyTest, OwnBindingsThenSiblingsThenWindowThenApplicationHotKeys)
{
    struct Case {
        const char* focus;
        const char* key;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        // The focused control's own binding comes before its siblings' and the window's.
        {"k1", "Ctrl+VKEY_K", {"k1:NID_CMD_K1"}},
        {"k2", "Ctrl+VKEY_K", {"k2:NID_CMD_K2"}},
        // A sibling's binding comes before the window's.
        {"plain", "Ctrl+VKEY_J", {"ask k2", "k2:NID_CMD_J"}},
        {"plain", "Ctrl+VKEY_K", {"ask k2", "k2:NID_CMD_K2"}},
        // The enclosing container's clients see what the siblings left.
        {"plain", "Ctrl+VKEY_L", {"ask k2", "ask k1", "ask outer", "outer:NID_CMD_OUTER"}},
        // Then the window's hot keys, before the application's.
        {"plain", "Ctrl+VKEY_M", {"ask k2", "ask k1", "ask outer", "window NID_CMD_WIN"}},
        {"k1", "Alt+VKEY_F4", {"ask k2", "ask outer", "app NID_APP_EXIT_REQ"}},
    };
    for (const Case& c : cases) {
        Create(kKeyTree);
        Bind("Ctrl+VKEY_M", u"NID_CMD_WIN", "Ctrl+VKEY_M", u"NID_CMD_APP");
        Bind("Ctrl+VKEY_K", u"NID_CMD_WIN_K", nullptr, u"NID_APP_EXIT_REQ");
        mApplication->BindExitKey();
        ASSERT_EQ(C(c.focus)->RequestFocus(true), S_OK);
        gLog.clear();
        Press(KeyCode::FromString(WString(c.key)));
        Deliver();
        EXPECT_EQ(gLog, c.log) << c.focus << " " << c.key;
        TearDown();
        SetUp();
    }
}

TEST_F(KeyTest, SiblingClientsAreAskedInBatchOrder)
{
    // Tab order s2 (-2, not focusable), s1, s3, s4; registration order s1,
    // s2, s3, s4, then a client that is not a child.
    const Node tree{"top",
                    0,
                    {},
                    {},
                    {{"row",
                      0,
                      {},
                      {},
                      {{"s1", 1, {}, {{"LHK.NID_CMD_1", "VKEY_F5"}}, {}},
                       {"s2", -2, {}, {{"LHK.NID_CMD_2", "VKEY_F6"}}, {}},
                       {"s3", 2, {}, {{"LHK.NID_CMD_3", "VKEY_F7"}}, {}},
                       {"s4", 3, {}, {{"LHK.NID_CMD_4", "VKEY_F8"}}, {}}}}}};
    struct Case {
        const char* focus;
        std::vector<std::string> log;
    };
    // Asked from the end of the order: the children up to and including the
    // sender wrapped around, then those after the sender, then the rest.
    const Case cases[] = {
        {"s3", {"ask s1", "ask s4", "ask s2", "other NID_SIBLING_KEY"}},
        {"s1", {"ask s4", "ask s3", "ask s2", "other NID_SIBLING_KEY"}},
        {"s4", {"ask s3", "ask s1", "ask s2", "other NID_SIBLING_KEY"}},
    };
    for (const Case& c : cases) {
        Create(tree);
        RCPtr<Recorder> other(new Recorder("other"));
        other->RegisterForNotification(ConstRCPtr<LNotificationDistributor>(C("row")), u"NID_SIBLING_KEY");
        ASSERT_EQ(C(c.focus)->RequestFocus(true), S_OK);
        gLog.clear();
        Press(KeyCode::FromString(WString(u"VKEY_F9")));
        EXPECT_EQ(gLog, c.log) << c.focus;
        other->ShutdownNotificationClient();
        TearDown();
        SetUp();
    }
}

TEST_F(KeyTest, HotKeyCommandsGoToTheManagerThatBindsThem)
{
    Create(kKeyTree);
    Bind("Ctrl+VKEY_M", u"NID_CMD_WIN", "Ctrl+VKEY_Q", u"NID_CMD_APP");
    const struct {
        const WChar* command;
        const char* expected;
    } cases[] = {{u"NID_CMD_WIN", "window NID_CMD_WIN"}, {u"NID_CMD_APP", "app NID_CMD_APP"}};
    for (const auto& c : cases) {
        gLog.clear();
        EXPECT_EQ(C("k1")->ForwardHotKeyCommand(nullptr, LNotification::Create(c.command)), 1);
        Deliver();
        EXPECT_EQ(gLog, std::vector<std::string>{c.expected});
    }
}

TEST_F(KeyTest, KeysForAControlThatIsNotAvailableAreDropped)
{
    Create(kKeyTree);
    ASSERT_EQ(C("k1")->RequestFocus(true), S_OK);
    C("k1")->SetEnabled(false);
    gLog.clear();
    C("k1")->OnKey(LKeyParam::Create(KeyCode::FromString(WString(u"Ctrl+VKEY_K"))));
    EXPECT_TRUE(gLog.empty());
}

} // namespace
} // namespace ZEK
