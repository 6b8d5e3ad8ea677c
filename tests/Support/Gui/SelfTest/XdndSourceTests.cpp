/*
 * Runs the XDND drag source against DropTarget, a small target on its own connection, and compares
 * what the source reports with what the target saw. A drop is a future that makes progress while
 * the test's thread answers in Serve, so the order is fixed: build the target, check Ready, start
 * the drop, Serve, then Finish. The target sees enter and position, and then either a leave, or a
 * drop followed by the transfer of the data through a selection. The encoding of the file list is
 * also checked by itself.
 */
#include "Support/Gui/XdndSource.h"

#include "TestWindow.h"

#include <X11/Xatom.h>

namespace ZEK::Test {
namespace {

// A minimal drop target in Xlib: declares XDND version 5, answers the
// position with its verdict, fetches the uri-list on the drop and finishes.
class DropTarget {
public:
    // acceptOffer is the answer to the position message, acceptDrop the result sent once the data
    // has been fetched. A target that refuses the offer may therefore never come to use
    // acceptDrop.
    DropTarget(bool acceptOffer, bool acceptDrop) : m_acceptOffer(acceptOffer), m_acceptDrop(acceptDrop)
    {
        Display* d = m_window.Connection();
        // Xlib takes format 32 property data as an array of long-sized items, whatever the size of
        // a long, so a 32-bit integer would not do here.
        const Atom version = 5;
        XChangeProperty(d, m_window.Id(), Intern("XdndAware"), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
        // The source looks from another connection, so the property has to be on the server before
        // a drop starts.
        XSync(d, False);
    }

    bool Ready() const { return m_window.Exposed(); }

    // Serves the drop until the target's part of it has ended (finished, or
    // left by the source). False when an expected message did not come.
    bool Serve()
    {
        Display* d = m_window.Connection();
        // Client messages need no bit in the window's event mask, which is why TestWindow's mask
        // is enough for this loop.
        for (;;) {
            XEvent event;
            if (!NextEvent(d, event)) {
                return false;
            }
            if (event.type == SelectionNotify) {
                // None means that the source could not deliver the data; the target still
                // finishes, with m_received left empty.
                if (event.xselection.property != None) {
                    m_received = ReadProperty(event.xselection.property);
                }
                // Sent only after the data has been read, since XdndFinished tells the source that
                // its data is no longer needed.
                Send(m_source, "XdndFinished", m_acceptDrop ? 1 : 0, m_acceptDrop ? Intern("XdndActionCopy") : 0);
                return true;
            }
            if (event.type != ClientMessage) {
                continue;
            }
            const Atom type = event.xclient.message_type;
            const long* l = event.xclient.data.l;
            if (type == Intern("XdndEnter")) {
                m_source = static_cast<Window>(l[0]);
                // The protocol version is in the top byte: 5 << 24 gives 5 again.
                m_version = l[1] >> 24;
                m_offered = static_cast<Atom>(l[2]);
            } else if (type == Intern("XdndPosition")) {
                // Root coordinates packed into one value, x in the upper 16 bits: 15073400 is 230
                // * 65536 + 120, so (230, 120).
                m_position = {static_cast<int>(l[2] >> 16), static_cast<int>(l[2] & 0xffff)};
                Send(m_source, "XdndStatus", m_acceptOffer ? 1 : 0, m_acceptOffer ? Intern("XdndActionCopy") : 0);
            } else if (type == Intern("XdndLeave")) {
                m_left = true;
                return true;
            } else if (type == Intern("XdndDrop")) {
                // Only asks for the data, with the time stamp from the drop message. The source's
                // answer comes as a SelectionNotify in a later round of the loop, which reads it
                // from ZEK_DROP.
                XConvertSelection(d, Intern("XdndSelection"), Intern("text/uri-list"), Intern("ZEK_DROP"),
                                  m_window.Id(), static_cast<Time>(l[2]));
                XFlush(d);
            }
        }
    }

    Window Id() const { return m_window.Id(); }
    const std::string& Received() const { return m_received; }
    long Version() const { return m_version; }
    bool OfferedUriList() { return m_offered == Intern("text/uri-list"); }
    bool Left() const { return m_left; }
    std::pair<int, int> Position() const { return m_position; }

private:
    Atom Intern(const char* name) { return XInternAtom(m_window.Connection(), name, False); }

    // Builds both answers of the target. Bit 0 of flags says whether it accepts, and the first
    // item is the target's own window, by which the source knows who answers.
    void Send(Window to, const char* type, long flags, Atom action)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = to;
        event.xclient.message_type = Intern(type);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(m_window.Id());
        event.xclient.data.l[1] = flags;
        event.xclient.data.l[4] = static_cast<long>(action);
        // XdndStatus carries the action in item 4, with items 2 and 3 for a rectangle left at zero
        // here; XdndFinished carries it in item 2.
        if (std::string(type) == "XdndFinished") {
            event.xclient.data.l[2] = static_cast<long>(action);
            event.xclient.data.l[4] = 0;
        }
        XSendEvent(m_window.Connection(), to, False, NoEventMask, &event);
        XFlush(m_window.Connection());
    }

    std::string ReadProperty(Atom property)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::string text;
        // The length counts 32-bit units, so 1 << 16 allows 256 KiB. True deletes the property
        // once it has been read to its end.
        if (XGetWindowProperty(m_window.Connection(), m_window.Id(), property, 0, 1 << 16, True, AnyPropertyType, &type,
                               &format, &count, &after, &data) == Success &&
            data != nullptr) {
            text.assign(reinterpret_cast<const char*>(data), count);
        }
        // Xlib can hand out a buffer even for an empty property, so it is freed whether or not
        // text was taken from it.
        if (data != nullptr) {
            XFree(data);
        }
        return text;
    }

    // Covers 200 to 279 across and 100 to 159 down on the root; the drop points of the tests that
    // use this target lie inside.
    TestWindow m_window{200, 100, 80, 60, 0x20a040};
    bool m_acceptOffer;
    bool m_acceptDrop;
    Window m_source = None;
    long m_version = 0;
    Atom m_offered = None;
    bool m_left = false;
    std::pair<int, int> m_position{-1, -1};
    std::string m_received;
};

// Call it once for each drop and after Serve: get() blocks until the source is done and leaves the
// future without a result.
DropReport Finish(std::future<DropReport>& drop)
{
    // The source has no more than one answer to wait for after the target's
    // last message, and bounds that wait itself.
    return drop.get();
}

TEST(XdndSourceTests, FileUriListEncodesEveryByteOutsideThePlainSet)
{
    // Entries end in CR LF, so a line break inside a path must become %0A or it would split the
    // entry. A percent sign becomes %25, so that it is not read as the start of an escape. Text
    // beyond ASCII is encoded byte by byte: C3 BC gives %C3%BC. No paths give an empty list.
    const struct {
        std::vector<std::string> paths;
        std::string list;
    } cases[] = {
        {{"/tmp/a-b_c.d~e"}, "file:///tmp/a-b_c.d~e\r\n"},
        {{"/tmp/a b", "/home/x/100%.txt"}, "file:///tmp/a%20b\r\nfile:///home/x/100%25.txt\r\n"},
        {{"/tmp/bad\x01name", "/tmp/line\nbreak\r", "/tmp/tab\t"},
         "file:///tmp/bad%01name\r\nfile:///tmp/line%0Abreak%0D\r\nfile:///tmp/tab%09\r\n"},
        {{"/tmp/\xc3\xbc#?"}, "file:///tmp/%C3%BC%23%3F\r\n"},
        {{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FileUriList(c.paths), c.list);
    }
}

TEST(XdndSourceTests, DropDeliversTheUriListToTheWindowUnderThePoint)
{
    DropTarget target(true, true);
    ASSERT_TRUE(target.Ready());
    const std::string list = FileUriList({"/tmp/first file.txt", "/tmp/bad\x01name"});
    auto drop = StartUriListDrop(200 + 30, 100 + 20, list);
    ASSERT_TRUE(target.Serve());
    const DropReport report = Finish(drop);
    EXPECT_EQ(report.outcome, DropOutcome::kDropped) << report.detail;
    EXPECT_TRUE(report.dataRequested);
    EXPECT_EQ(target.Received(), list);
    EXPECT_TRUE(target.OfferedUriList());
    EXPECT_EQ(target.Version(), 5);
    EXPECT_EQ(target.Position(), std::make_pair(230, 120));
}

// A hand-made body reaches the target byte for byte, raw control characters
// included.
TEST(XdndSourceTests, RawBodyArrivesUnchanged)
{
    DropTarget target(true, true);
    ASSERT_TRUE(target.Ready());
    // Written by hand because FileUriList would encode the control characters and the space.
    const std::string list = std::string("file:///tmp/raw\x01\x7f name\r\n");
    auto drop = StartUriListDrop(205, 105, list);
    ASSERT_TRUE(target.Serve());
    EXPECT_EQ(Finish(drop).outcome, DropOutcome::kDropped);
    EXPECT_EQ(target.Received(), list);
}

TEST(XdndSourceTests, TargetVerdictsAreReported)
{
    {
        // Each target has a block of its own: both windows stand at the same place, so the first
        // must be gone before the second drop. acceptDrop is true here but plays no part, as the
        // source leaves after the refusal.
        DropTarget refusesOffer(false, true);
        ASSERT_TRUE(refusesOffer.Ready());
        auto drop = StartUriListDrop(210, 110, FileUriList({"/tmp/x"}));
        ASSERT_TRUE(refusesOffer.Serve());
        const DropReport report = Finish(drop);
        EXPECT_EQ(report.outcome, DropOutcome::kRefused) << report.detail;
        EXPECT_FALSE(report.dataRequested);
        EXPECT_TRUE(refusesOffer.Left());
    }
    {
        // The refusal comes only in XdndFinished, after the data was fetched, so dataRequested is
        // true this time.
        DropTarget refusesDrop(true, false);
        ASSERT_TRUE(refusesDrop.Ready());
        auto drop = StartUriListDrop(210, 110, FileUriList({"/tmp/x"}));
        ASSERT_TRUE(refusesDrop.Serve());
        const DropReport report = Finish(drop);
        EXPECT_EQ(report.outcome, DropOutcome::kDropRefused) << report.detail;
        EXPECT_TRUE(report.dataRequested);
    }
}

TEST(XdndSourceTests, NoAwareWindowUnderThePointIsNoTarget)
{
    TestWindow plain(400, 400, 50, 50, 0xffffff);
    ASSERT_TRUE(plain.Exposed());
    // The point is inside plain, which has no XdndAware property. No target has to answer, so the
    // result is taken without a Serve.
    EXPECT_EQ(StartUriListDrop(420, 420, FileUriList({"/tmp/x"})).get().outcome, DropOutcome::kNoTarget);
    // A point on the 1024 x 768 screen but outside plain.
    EXPECT_EQ(StartUriListDrop(1000, 700, FileUriList({"/tmp/x"})).get().outcome, DropOutcome::kNoTarget);
}

} // namespace
} // namespace ZEK::Test
