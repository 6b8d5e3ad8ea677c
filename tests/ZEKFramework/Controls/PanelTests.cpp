#include "ZEKFramework/Controls/Panel.h"

#include "ContainerTestWindow.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/Controls/ScrollView.h"
#include "ZEKFramework/System/GlobalHotKeyManager.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/System/VirtualKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace ZEK {
namespace {

using Testing::At;
using Testing::gContainerLog;
using Testing::Narrow;
using Testing::Node;

// A panel that logs the Tab keys handed to it by a child: "tab name from
// child" with "ctrl" for Ctrl+Tab.
class TracePanel : public LPanel {
public:
    using LPanel::LPanel;

    void OnTabKey(const RCPtr<LKeyParam>& key) override
    {
        const LKeyParam::ControlList& visited = key->GetVisitedControls();
        const std::string from =
            visited.GetCount() > 0 ? Narrow((*visited.GetAt(visited.GetCount() - 1))->GetName()) : "-";
        const bool ctrl = (key->GetKeyCode().code & KeyCode::kCtrl) != 0;
        gContainerLog.push_back("tab " + Narrow(GetName()) + (ctrl ? " ctrl" : "") + " from " + from);
        LPanel::OnTabKey(key);
    }
};

// Logs the notifications it receives as "prefix id".
class Recorder : public LNotificationClient {
public:
    explicit Recorder(std::string prefix) : mPrefix(std::move(prefix)) {}
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override
    {
        gContainerLog.push_back(mPrefix + " " + Narrow(notificationRCPtr->GetName()));
    }

private:
    std::string mPrefix;
};

Node Leaf(const char* name, std::int32_t tab, const char* key = nullptr, const char* command = nullptr)
{
    Node node{name, "Test.Box", At(0, 0, 10, 10, tab), {}, {}, {}};
    if (key) {
        node.strings.emplace_back(command, key);
    }
    return node;
}

// The window's root panel holds a, the panel p1 and d; p1 holds b1, b2, the
// nested panel p2 (c1, c2) and b3. Some leaves bind keys.
Node Tree()
{
    return Node{"root",
                "Test.TracePanel",
                At(0, 0, 320, 240),
                {},
                {},
                {Leaf("a", 1, "VKEY_F8", "LHK.NID_CMD_A"),
                 {"p1",
                  "Test.TracePanel",
                  At(20, 20, 200, 100, 2),
                  {},
                  {},
                  {Leaf("b1", 1),
                   Leaf("b2", 2),
                   {"p2",
                    "Framework.Panel",
                    At(20, 20, 100, 50, 3),
                    {},
                    {},
                    {Leaf("c1", 1), Leaf("c2", 2, "VKEY_F5", "LHK.NID_CMD_C2")}},
                   Leaf("b3", 4, "VKEY_F6", "LHK.NID_CMD_B3")}},
                 Leaf("d", 3, "VKEY_F7", "LHK.NID_CMD_D")}};
}

using VirtualKey::kTab;
constexpr std::int32_t kShift = Modifier::kShift | Modifier::kLeftShift;
constexpr std::int32_t kCtrl = Modifier::kCtrl | Modifier::kLeftCtrl;

class PanelTest : public Testing::ContainerWindowTest {
protected:
    void SetUp() override
    {
        ContainerWindowTest::SetUp();
        mFactory->RegisterControlClass(WString(u"Test.TracePanel"), &LControl::Create<TracePanel>);
        Create(Tree());
    }

    void Press(const KeyCode& key)
    {
        const ConstRCPtr<LControl> focus = mWindow->GetFocusControl();
        ASSERT_TRUE(focus);
        ConstCastRawPointer(focus)->OnKey(LKeyParam::Create(key));
    }
};

TEST_F(PanelTest, TabAndShiftTabRunThroughNestedPanelsInTabOrder)
{
    struct Case {
        const char* from;
        std::int32_t modifiers;
        const char* unusable; // hidden ("-name") or disabled ("!name") before the key
        const char* expected;
    };
    const Case cases[] = {
        {"a", 0, nullptr, "b1"},      // into p1: its first child
        {"b1", 0, nullptr, "b2"},     //
        {"b2", 0, nullptr, "c1"},     // into the nested panel
        {"c1", 0, nullptr, "c2"},     //
        {"c2", 0, nullptr, "b3"},     // the nested panel is left at its end
        {"b3", 0, nullptr, "d"},      // and p1 too
        {"d", 0, nullptr, "a"},       // the window's panel cycles
        {"b1", kShift, nullptr, "a"}, // left at the start, backwards
        {"b3", kShift, nullptr, "c2"}, {"c1", kShift, nullptr, "b2"},
        {"a", kShift, nullptr, "d"},   {"b1", 0, "-b2", "c1"}, // a hidden candidate is skipped
        {"b2", 0, "!p2", "b3"},                                // so are the children of a disabled panel
        {"b3", kShift, "-p2", "b2"},   {"b1", 0, "!b2", "c1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + (c.modifiers ? " Shift+Tab" : " Tab") + (c.unusable ? c.unusable : ""));
        ASSERT_EQ(C(c.from)->RequestFocus(true), S_OK);
        if (c.unusable) {
            LControl* control = C(c.unusable + 1);
            c.unusable[0] == '-' ? static_cast<void>(control->SetVisible(false)) : control->SetEnabled(false);
        }
        Press(KeyCode(kTab, true, 0, c.modifiers));
        EXPECT_EQ(Focus(), c.expected);
        if (c.unusable) {
            LControl* control = C(c.unusable + 1);
            c.unusable[0] == '-' ? static_cast<void>(control->SetVisible(true)) : control->SetEnabled(true);
        }
    }
}

TEST_F(PanelTest, CtrlTabGoesStraightToTheParents)
{
    ASSERT_EQ(C("c1")->RequestFocus(true), S_OK);
    gContainerLog.clear();
    Press(KeyCode(kTab, true, 0, kCtrl));
    // p2 passes it to p1 and p1 to the window's panel, which drops it.
    EXPECT_EQ(gContainerLog, (std::vector<std::string>{"tab p1 ctrl from p2", "tab root ctrl from p1"}));
    EXPECT_EQ(Focus(), "c1");

    // A plain Tab that leaves p2 reaches p1 the same way, and p1 moves on.
    ASSERT_EQ(C("c2")->RequestFocus(true), S_OK);
    gContainerLog.clear();
    Press(KeyCode(kTab, true, 0, 0));
    EXPECT_EQ(gContainerLog, (std::vector<std::string>{"tab p1 from p2"}));
    EXPECT_EQ(Focus(), "b3");
}

TEST_F(PanelTest, UnhandledKeysReachNestedPanelsAndGoUp)
{
    ConstCastRawPointer(mWindow->GetHotKeyManager())
        ->GetKeyBindings()
        .AddBinding(KeyCode::FromString(WString(u"VKEY_F10")), WString(u"NID_CMD_WIN"));
    ConstCastRawPointer(mApplication->GetHotKeyManager())
        ->GetKeyBindings()
        .AddBinding(KeyCode::FromString(WString(u"VKEY_F9")), WString(u"NID_CMD_APP"));
    const RCPtr<Recorder> window(new Recorder("window"));
    const RCPtr<Recorder> app(new Recorder("app"));
    window->RegisterForNotification(mWindow, u"NID_CMD_WIN");
    app->RegisterForNotification(LNotificationCenterManager::GetDefaultNotificationCenter(), u"NID_CMD_APP");
    mWindow->GetNotificationQueue()->AttachDistributor(mWindow);

    struct Case {
        const char* focus;
        const char* key;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        // A sibling panel's child handles it.
        {"b1", "VKEY_F5", {"ask b3", "ask c2", "c2:NID_CMD_C2"}},
        // Up from the nested panel: its own clients, then p1's, then the
        // root's (in the order the container offers keys).
        {"c1", "VKEY_F6", {"ask c2", "ask b3", "b3:NID_CMD_B3"}},
        {"c1", "VKEY_F7", {"ask c2", "ask b3", "ask a", "ask d", "d:NID_CMD_D"}},
        // From the top down into the nested panels.
        {"d", "VKEY_F5", {"ask b3", "ask c2", "c2:NID_CMD_C2"}},
        // Nobody: the application's hot keys ...
        {"c1", "VKEY_F9", {"ask c2", "ask b3", "ask a", "ask d", "app NID_CMD_APP"}},
        // ... and never the window's.
        {"c1", "VKEY_F10", {"ask c2", "ask b3", "ask a", "ask d"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(C(c.focus)->RequestFocus(true), S_OK);
        gContainerLog.clear();
        Press(KeyCode::FromString(WString(c.key)));
        mWindow->ProcessIdle(false);
        LNotificationCenterManager::DispatchAll(false);
        EXPECT_EQ(gContainerLog, c.log) << c.focus << " " << c.key;
    }
    window->ShutdownNotificationClient();
    app->ShutdownNotificationClient();
}

TEST_F(PanelTest, ANestedPanelRegistersWithItsParentAndTheTopPanelDoesNot)
{
    EXPECT_FALSE(C<LPanel>("root")->GetPanelHandler());
    const LPanel* p2 = C<LPanel>("p2");
    ASSERT_TRUE(p2->GetPanelHandler());
    EXPECT_TRUE(p2->GetPanelHandler()->FindNotificationHandler(C("p1"), u"NID_SIBLING_KEY"));
    std::uint32_t flags = 0;
    EXPECT_EQ(C("p1")->GetRegistrationData(p2, u"NID_SIBLING_KEY", flags), S_OK);
}

TEST(PanelRegistration, FortyFiveRegistrationsOfFortyOneNamesBuildPanels)
{
    const std::vector<const WChar*>& names = LPanel::GetRegisteredClassNames();
    EXPECT_EQ(names.size(), 45u);
    std::set<std::u16string> distinct;
    std::set<std::u16string> twice;
    for (const WChar* name : names) {
        if (!distinct.insert(name).second) {
            twice.insert(name);
        }
    }
    EXPECT_EQ(distinct.size(), 41u);
    EXPECT_EQ(twice, (std::set<std::u16string>{u"Framework.ControlEditorDialog.ColorizorEditorPanel.XYValuesPanel",
                                               u"Framework.NonClientListPanel.DockedPartSelectionPanel",
                                               u"Framework.TextDescriptorPanel",
                                               u"Framework.NonClientListPanel.HeaderPanel"}));
    for (const std::u16string& name : distinct) {
        EXPECT_TRUE(name.starts_with(u"Framework.")) << Narrow(WString(name.c_str()));
    }

    const RCPtr<LControlFactory> factory(new LControlFactory(WString(u"PanelRegistration")));
    ASSERT_EQ(RegisterControlsLibrary(*factory), S_OK);
    ASSERT_EQ(RegisterControlsLibrary(*factory), S_OK) << "registering again does not fail";
    for (const std::u16string& name : distinct) {
        ControlCreateFunction create = nullptr;
        ASSERT_EQ(factory->GetControlCreateFunction(WString(name.c_str()), create), S_OK);
        EXPECT_EQ(create, &LControl::Create<LPanel>) << Narrow(WString(name.c_str()));
    }
    ControlCreateFunction create = nullptr;
    ASSERT_EQ(factory->GetControlCreateFunction(WString(u"Framework.ScrollView"), create), S_OK);
    EXPECT_EQ(create, &LControl::Create<LScrollView>);
}

} // namespace
} // namespace ZEK
