/*
 * Checks the clipboard helpers against a real xclip: text written and read back, text served by a
 * window of the test itself, and a clipboard nobody owns. In the second case the test plays the
 * owner's side of the selection protocol by hand while the read runs, so it must answer requests
 * before it waits for the result.
 */
#include "Support/Gui/Clipboard.h"

#include "TestWindow.h"

#include <X11/Xatom.h>

namespace ZEK::Test {
namespace {

// The text mixes two-byte and three-byte UTF-8 characters with a newline and a tab. The literal is
// split before the "e" because a hex escape takes every hex digit that follows, and would swallow
// it.
const std::string kText = "Gr\xc3\xbc\xc3\x9f"
                          "e \xe2\x9c\x93\nsecond line\t!";

TEST(ClipboardTests, TextRoundTripsThroughXclip)
{
    const ClipboardResult set = SetClipboardText(kText);
    ASSERT_TRUE(set.ok) << set.error;
    const ClipboardResult got = GetClipboardText();
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.text, kText);

    ASSERT_TRUE(SetClipboardText("").ok);
    EXPECT_EQ(GetClipboardText().text, "");
}

// The owner serves the selection on the test's own thread while the read
// runs; the read then has its text.
TEST(ClipboardTests, ReadServedByAnOwnerOnTheTestThread)
{
    TestWindow owner(0, 0, 10, 10, 0, false);
    Display* d = owner.Connection();
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    XSetSelectionOwner(d, clipboard, owner.Id(), CurrentTime);
    // The question makes a round trip, so the window is known to own the selection before the
    // reader starts.
    ASSERT_EQ(XGetSelectionOwner(d, clipboard), owner.Id());

    auto read = StartClipboardRead();
    XEvent event;
    // A reader may ask for other targets before the text. Those are refused and the loop goes on
    // until UTF8_STRING has been served.
    for (bool served = false; !served;) {
        ASSERT_TRUE(owner.Next(SelectionRequest, event));
        const XSelectionRequestEvent& request = event.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        // None tells the requestor that the conversion was refused; it is replaced only when the
        // text has been stored.
        reply.xselection.property = None;
        if (request.target == utf8) {
            // The property is written before the SelectionNotify goes out, because the requestor
            // reads it as soon as it is told.
            XChangeProperty(d, request.requestor, request.property, utf8, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(kText.data()), static_cast<int>(kText.size()));
            reply.xselection.property = request.property;
            served = true;
        }
        XSendEvent(d, request.requestor, False, NoEventMask, &reply);
        // After the last reply the test blocks in read.get() without another Xlib call, so an
        // unflushed reply would stay in the buffer and the reader would wait for it.
        XFlush(d);
    }
    const ClipboardResult got = read.get();
    ASSERT_TRUE(got.ok) << got.error;
    EXPECT_EQ(got.text, kText);

    // Setting the clipboard takes it from the owner.
    ASSERT_TRUE(SetClipboardText("taken").ok);
    EXPECT_TRUE(owner.Next(SelectionClear, event));
    EXPECT_EQ(GetClipboardText().text, "taken");
}

// An empty clipboard is a failure with xclip's reason, not an empty text.
TEST(ClipboardTests, ReadWithoutOwnerFails)
{
    TestWindow owner(0, 0, 10, 10, 0, false);
    Display* d = owner.Connection();
    const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
    XSetSelectionOwner(d, clipboard, owner.Id(), CurrentTime);
    XSetSelectionOwner(d, clipboard, None, CurrentTime);
    // xclip asks over its own connection, so the server must have dropped the owner before it
    // starts.
    XSync(d, False);
    const ClipboardResult got = GetClipboardText();
    EXPECT_FALSE(got.ok);
    EXPECT_NE(got.error.find("xclip exited with status 1"), std::string::npos) << got.error;
    EXPECT_NE(got.error.find("not available"), std::string::npos) << got.error;
}

} // namespace
} // namespace ZEK::Test
