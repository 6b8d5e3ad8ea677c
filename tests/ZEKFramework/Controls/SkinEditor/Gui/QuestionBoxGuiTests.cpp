// The Yes/No question the editor asks before it removes something, for real
// on the program's own X server: a box of the window layer over the main
// window, answered with Return (Yes) or Escape (No). The box runs its own
// loop on this thread, so the keys come from a thread of the test's own with
// its own connection.

#include "EditorGuiTest.h"

#include "Support/Eventually.h"
#include "Support/Gui/XConnection.h"
#include "Support/Gui/XTestInput.h"
#include "ZEKFramework/Application/ApplicationBase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

// Xlib last: its macros (None, Bool, Status, True) break the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace ZEK::Testing {
namespace {

class QuestionBoxGuiTest : public EditorGuiTest {};

// The mapped window whose title is caption; 0 while there is none.
ZEK::Test::XWindowId FindBox(ZEK::Test::XConnection& x, const std::string& caption)
{
    return ZEK::Test::FindWindowBelow(x, x.Root(), [&](ZEK::Test::XWindowId window) {
        const auto name = ZEK::Test::ReadProperty(x, window, "WM_NAME");
        XWindowAttributes attributes{};
        return name && name->bytes == caption && XGetWindowAttributes(x, window, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    });
}

TEST_F(QuestionBoxGuiTest, ReturnAnswersYesAndEscapeNo)
{
    OSWindow* main = app->GetMainWindow();
    ASSERT_TRUE(main);
    main->Show(true);
    ASSERT_TRUE(RunUntil([&] { return main->HasFocus(); }));

    struct Case {
        const char* caption;
        unsigned long key;
        std::int32_t answer;
    };
    const Case cases[] = {
        {"Remove Skin", XK_Return, LApplicationBaseCore::kMessageBoxYes},
        {"Remove Control", XK_Escape, LApplicationBaseCore::kMessageBoxNo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        std::atomic<bool> answered{false};
        std::thread person([&] {
            ZEK::Test::XConnection x;
            ZEK::Test::XTestInput keyboard(x);
            // The box may go between a look-up and the key.
            const ZEK::Test::XErrorTrap trap(x);
            ZEK::Test::XWindowId box = 0;
            if (!ZEK::Test::Eventually([&] { return (box = FindBox(x, c.caption)) != 0; })) {
                ADD_FAILURE() << "no box came";
                return;
            }
            // The key until the box has taken it: one typed while the box
            // is still being mapped may be lost.
            ZEK::Test::Eventually([&] {
                keyboard.Focus(box);
                keyboard.TapKey(c.key);
                XSync(x, False);
                const auto retry = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
                while (!answered && std::chrono::steady_clock::now() < retry) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                return answered.load();
            });
        });
        const std::int32_t answer =
            app->MessageBox(WString(u"Are you sure you want to remove it?"), WString(c.caption), 4);
        answered = true;
        person.join();
        EXPECT_EQ(answer, c.answer);
    }
}

} // namespace
} // namespace ZEK::Testing
