/*
 * Checks that a key handed to LGlobalHotKeyManager comes out as a queued notification named after
 * the bound command. The fixture builds a string table of bindings and a notification centre with
 * a recorder registered for the test commands. A test creates a manager, loads the table's GHK
 * entries into its bindings and calls DispatchHotKey; DispatchQueued then delivers to the recorder
 * what was posted. The bindings have to be loaded before the dispatch, as a manager with an empty
 * map answers S_FALSE.
 */
#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/System/GlobalHotKeyManager.h"
#include "ZEKFramework/System/KeyCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ZEK;

namespace {

using ZEK::Testing::Narrow;

// A client that keeps every notification delivered to it.
class Recorder : public LNotificationClient {
public:
    void ReceiveNotification(const ConstRCPtr<LNotificationDistributor>&,
                             const ConstRCPtr<LNotification>& notificationRCPtr) override
    {
        // Holding the counted pointer keeps the notification readable after its delivery has
        // ended.
        received.push_back(notificationRCPtr);
    }

    std::vector<ConstRCPtr<LNotification>> received;
};

// A centre of its own with a recorder registered for the commands the
// tables below bind; the manager posts into the centre's queue.
class HotKeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        center = LNotificationCenter::Create(WString("hot-key test"));
        recorder = RCPtr<Recorder>(new Recorder());
        // NID_TEST_LOCAL is registered as well, so a local key posted by mistake would reach the
        // recorder instead of going unseen.
        for (const char16_t* id : {u"NID_TEST_EXIT", u"NID_TEST_OPEN", u"NID_TEST_SELECT_ALL", u"NID_TEST_LOCAL"}) {
            recorder->RegisterForNotification(center, id);
        }
        LStringTable::EntryMap entries;
        const auto add = [&entries](const char* id, const char* text) {
            entries[WString(id)].texts[LStringTable::kEnglish] = WString(text);
        };
        add("GHK.NID_TEST_EXIT", "Alt+VKEY_F4");
        // The command is the part after the last dot, here NID_TEST_OPEN; "Menu" does not enter
        // the name.
        add("GHK.Menu.NID_TEST_OPEN", "Ctrl+VKEY_O");
        add("GHK.NID_TEST_SELECT_ALL", "[1]");
        // The tests load the GHK prefix alone, so F6 has to stay unbound.
        add("LHK.NID_TEST_LOCAL", "VKEY_F6");
        table = LStringTable::Create(entries);
    }

    void TearDown() override
    {
        recorder->ShutdownNotificationClient();
        ConstCastRawPointer(center)->ReleaseCircularReferences();
    }

    ConstRCPtr<LNotificationCenter> center;
    RCPtr<Recorder> recorder;
    ConstRCPtr<LStringTable> table;
};

TEST_F(HotKeyTest, BoundKeysPostTheirCommandWithTheWholeKey)
{
    const ConstRCPtr<LGlobalHotKeyManager> manager = LGlobalHotKeyManager::Create(center->GetPostingReceiver());
    EXPECT_EQ(ConstCastRawPointer(manager)->GetKeyBindings().AddTable(table, WString(u"GHK")), S_OK);

    // A side flag is given together with its general flag, since KeyCode ignores a side flag that
    // stands alone.
    constexpr std::int32_t kLeftAlt = Modifier::kAlt | Modifier::kLeftAlt;
    constexpr std::int32_t kRightCtrl = Modifier::kCtrl | Modifier::kRightCtrl;
    constexpr std::int32_t kCtrlShift = Modifier::kCtrl | Modifier::kLeftCtrl | Modifier::kShift | Modifier::kLeftShift;
    struct Case {
        const char* name;
        KeyCode key;
        ZEKRESULT result;
        const char* command; // posted; empty: nothing
    };
    // Bound Alt+F4 is code 0x24730000. Its release lacks the pressed bit and gives 0x04730000, so
    // it finds nothing, whereas an auto-repeat differs only in its previous state and still
    // matches.
    const Case cases[] = {
        {"Alt+F4 press", KeyCode(0x73, true, 0, kLeftAlt), S_OK, "NID_TEST_EXIT"},
        {"Alt+F4 auto-repeat", KeyCode(0x73, true, 1, kLeftAlt), S_OK, "NID_TEST_EXIT"},
        {"Alt+F4 release", KeyCode(0x73, false, 1, kLeftAlt), S_FALSE, ""},
        {"F4 without Alt", KeyCode(0x73, true, 0, 0), S_FALSE, ""},
        {"Ctrl+O from a nested id", KeyCode(0x4F, true, 0, kRightCtrl), S_OK, "NID_TEST_OPEN"},
        {"Ctrl+Shift+O", KeyCode(0x4F, true, 0, kCtrlShift), S_FALSE, ""},
        // Characters match with Ctrl and Shift ignored.
        {"character 1 with Ctrl and Shift", KeyCode(static_cast<WChar>(1), kCtrlShift), S_OK, "NID_TEST_SELECT_ALL"},
        {"character 1 with Alt", KeyCode(static_cast<WChar>(1), kLeftAlt), S_FALSE, ""},
        {"a local binding", KeyCode(0x75, true, 0, 0), S_FALSE, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->received.clear();
        EXPECT_EQ(manager->DispatchHotKey(c.key), c.result);
        // Posted, not delivered: the queue's owner delivers later.
        EXPECT_TRUE(recorder->received.empty());
        EXPECT_EQ(center->GetQueuedCount(), *c.command ? 1 : 0);
        // Delivers the posted notification and empties the queue, so the next case counts from
        // zero again.
        ConstCastRawPointer(center)->DispatchQueued(false);
        if (!*c.command) {
            EXPECT_TRUE(recorder->received.empty());
            continue;
        }
        ASSERT_EQ(recorder->received.size(), 1u);
        EXPECT_EQ(Narrow(recorder->received[0]->GetName()), c.command);
        // The payload must hold the dispatched key, not the bound one: character 1 arrives with
        // its Ctrl and Shift although "[1]" has neither.
        const auto param = ConstRCPtr<LKeyParam>::DynamicCast(recorder->received[0]->GetData());
        ASSERT_TRUE(param);
        EXPECT_EQ(param->GetKeyCode(), c.key);
        EXPECT_TRUE(param->GetStayInside());
        EXPECT_EQ(param->GetVisitedControls().GetCount(), 0u);
    }
}

TEST_F(HotKeyTest, WithoutReceiverABoundKeyIsDroppedAndStillAnswersDone)
{
    // With a null receiver there is nowhere to post, so S_OK here says that the key is bound, not
    // that a notification went out.
    const ConstRCPtr<LGlobalHotKeyManager> manager = LGlobalHotKeyManager::Create(nullptr);
    ConstCastRawPointer(manager)->GetKeyBindings().AddTable(table, WString(u"GHK"));
    // The braces select the virtual-key constructor over the character one; in this two-argument
    // form the key counts as pressed.
    EXPECT_EQ(manager->DispatchHotKey(KeyCode(std::uint8_t{0x73}, Modifier::kAlt)), S_OK);
    EXPECT_EQ(manager->DispatchHotKey(KeyCode(std::uint8_t{0x74}, Modifier::kAlt)), S_FALSE);
    // An empty map binds nothing.
    const ConstRCPtr<LGlobalHotKeyManager> empty = LGlobalHotKeyManager::Create(center->GetPostingReceiver());
    EXPECT_EQ(empty->DispatchHotKey(KeyCode(std::uint8_t{0x73}, Modifier::kAlt)), S_FALSE);
    EXPECT_EQ(center->GetQueuedCount(), 0);
}

} // namespace
