/*
 * Plays the source side of an XDND drag on a display connection and thread of its own, so the
 * caller's thread stays free to run the target. A drop finds the target under the point, takes the
 * XdndSelection, offers a uri-list with enter and position, and waits for the status. It then
 * sends leave if refused, or drop, and waits for the finished message. The target may ask for the
 * data at any of these waits, so both serve selection requests. The outcome and whether data was
 * handed over come back in one report.
 */
#include "Support/Gui/XdndSource.h"

#include "Support/Gui/XConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace ZEK::Test {

namespace {

// Highest version offered; a target declaring a lower one is spoken to in its own.
constexpr long kXdndVersion = 5;

struct Atoms {
    // Interning with False creates missing atoms, so the comparisons below do not meet a None from
    // a name the server had not seen.
    explicit Atoms(Display* d)
        : aware(XInternAtom(d, "XdndAware", False)), enter(XInternAtom(d, "XdndEnter", False)),
          position(XInternAtom(d, "XdndPosition", False)), status(XInternAtom(d, "XdndStatus", False)),
          leave(XInternAtom(d, "XdndLeave", False)), drop(XInternAtom(d, "XdndDrop", False)),
          finished(XInternAtom(d, "XdndFinished", False)), selection(XInternAtom(d, "XdndSelection", False)),
          actionCopy(XInternAtom(d, "XdndActionCopy", False)), uriList(XInternAtom(d, "text/uri-list", False)),
          targets(XInternAtom(d, "TARGETS", False))
    {
    }
    Atom aware, enter, position, status, leave, drop, finished, selection, actionCopy, uriList, targets;
};

// The XDND version window declares, 0 when it is not XDND-aware.
long AwareVersion(Display* display, const Atoms& atoms, Window window)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long version = 0;
    // The window may vanish before it is read; the error is then swallowed and the version stays
    // 0.
    XErrorTrap trap(display);
    if (XGetWindowProperty(display, window, atoms.aware, 0, 1, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success &&
        type == XA_ATOM && format == 32 && count == 1) {
        // Format 32 data arrives as longs, so it is read as an Atom, not as a 32-bit integer.
        version = static_cast<long>(*reinterpret_cast<Atom*>(data));
    }
    if (data != nullptr) {
        XFree(data);
    }
    return version;
}

// The outermost XDND-aware window under the root point, None when none.
Window TargetAt(Display* display, const Atoms& atoms, int x, int y, long& version)
{
    const Window root = DefaultRootWindow(display);
    Window window = root;
    // Goes one level down per round: the call names the child of window that holds the point. x
    // and y stay root coordinates throughout. A window manager's frame without the property is
    // passed through to the client inside it. The walk ends with None once no child lies under the
    // point.
    for (;;) {
        Window child = None;
        int cx = 0;
        int cy = 0;
        if (!XTranslateCoordinates(display, root, window, x, y, &cx, &cy, &child) || child == None) {
            return None;
        }
        version = AwareVersion(display, atoms, child);
        if (version > 0) {
            return child;
        }
        window = child;
    }
}

void SendMessage(Display* display, Window target, Atom type, long l0, long l1, long l2, long l3, long l4)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = target;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    // The empty mask addresses the client that created the target window. The flush matters
    // because the code next waits for the answer to what it sent.
    XSendEvent(display, target, False, NoEventMask, &event);
    XFlush(display);
}

// Answers a request for the selection's data: the uri-list, or the list of
// targets; anything else is refused.
bool AnswerSelectionRequest(Display* display, const Atoms& atoms, const XSelectionRequestEvent& request,
                            const std::string& uriList)
{
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    // Old clients may leave the property out; by convention the target's name then serves as the
    // property.
    const Atom property = request.property != None ? request.property : request.target;
    bool gaveData = false;
    if (request.selection == atoms.selection && request.target == atoms.uriList) {
        XChangeProperty(display, request.requestor, property, atoms.uriList, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(uriList.data()), static_cast<int>(uriList.size()));
        reply.xselection.property = property;
        // Asking for TARGETS does not count as taking data, so only this branch reports true.
        gaveData = true;
    } else if (request.selection == atoms.selection && request.target == atoms.targets) {
        const Atom offered[] = {atoms.targets, atoms.uriList};
        XChangeProperty(display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 2);
        reply.xselection.property = property;
    } else {
        // A None property tells the requestor that the conversion was refused; without a reply it
        // would go on waiting.
        reply.xselection.property = None;
    }
    // Sent after the property is written, as the requestor reads it on this notification.
    XSendEvent(display, request.requestor, False, NoEventMask, &reply);
    XFlush(display);
    return gaveData;
}

DropReport Drop(int x, int y, const std::string& uriList)
{
    DropReport report;
    // Declared before the trap, so it closes after the trap's last sync. Closing it also destroys
    // the source window and gives up the selection.
    const XConnection connection;
    Display* display = connection;
    const Atoms atoms(display);
    XSetWindowAttributes attributes{};
    // Never mapped: it serves as the drag's identity and as the selection's owner. An InputOnly
    // window must have depth 0 and no border.
    const Window source =
        XCreateWindow(display, connection.Root(), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
    // Selection ownership calls for a real server time; the same stamp goes into the position and
    // drop messages.
    const Time time = ServerTime(display, source);

    long targetVersion = 0;
    const Window target = TargetAt(display, atoms, x, y, targetVersion);
    const auto finish = [&](DropOutcome outcome, std::string detail) {
        report.outcome = outcome;
        report.detail = std::move(detail);
        return report;
    };
    if (target == None) {
        return finish(DropOutcome::kNoTarget, "no XDND-aware window at the point");
    }
    XSetSelectionOwner(display, atoms.selection, source, time);
    // The server ignores a claim with an outdated time without raising an error, so the owner is
    // asked back.
    if (XGetSelectionOwner(display, atoms.selection) != source) {
        return finish(DropOutcome::kError, "cannot own XdndSelection");
    }

    // For example, a target declaring 4 gives min(5, 4) = 4, and one declaring 6 gives 5.
    const long version = std::min(kXdndVersion, targetVersion);
    const long src = static_cast<long>(source);
    // Errors (a target window destroyed meanwhile) show as missing answers.
    XErrorTrap trap(display);
    // The version sits in the top byte of the second value: 5 << 24 is 0x05000000. Its lowest bit
    // stays clear, meaning the types named in the message are the full list.
    SendMessage(display, target, atoms.enter, src, version << 24, static_cast<long>(atoms.uriList), 0, 0);
    // Packs the root point into one value: x = 300, y = 200 gives 300 * 65536 + 200 = 19661000.
    // The mask keeps a negative y from spilling into the half of x.
    SendMessage(display, target, atoms.position, src, 0, (static_cast<long>(x) << 16) | (y & 0xffff),
                static_cast<long>(time), static_cast<long>(atoms.actionCopy));

    // Serves data requests at any time; false when no event came in time.
    const auto next = [&](XEvent& event) {
        for (;;) {
            // The default timeout of 10 s applies to each event anew, so a served request or an
            // unrelated event restarts the wait.
            if (!NextEvent(display, event)) {
                return false;
            }
            if (event.type == SelectionRequest) {
                report.dataRequested |= AnswerSelectionRequest(display, atoms, event.xselectionrequest, uriList);
                continue;
            }
            return true;
        }
    };
    const auto fromTarget = [&](const XEvent& event, Atom type) {
        // The first value names the sending window, which rules out messages of another window.
        return event.type == ClientMessage && event.xclient.message_type == type &&
               static_cast<Window>(event.xclient.data.l[0]) == target;
    };

    XEvent event;
    bool accepted = false;
    for (;;) {
        if (!next(event)) {
            return finish(DropOutcome::kNoAnswer, "no XdndStatus from the target");
        }
        if (fromTarget(event, atoms.status)) {
            // Bit 0 is the target's consent to a drop at this point.
            accepted = (event.xclient.data.l[1] & 1) != 0;
            break;
        }
    }
    if (!accepted) {
        // Ends the drag for the target, which has already seen enter and position. The sync lets
        // the server handle it before the connection closes.
        SendMessage(display, target, atoms.leave, src, 0, 0, 0, 0);
        trap.Sync();
        return finish(DropOutcome::kRefused, "the target's status refused the offer");
    }
    // Sent only after an accepting status. The target fetches the data with this time stamp,
    // usually before it reports finished, so the loop below must keep serving requests.
    SendMessage(display, target, atoms.drop, src, 0, static_cast<long>(time), 0, 0);
    for (;;) {
        if (!next(event)) {
            return finish(DropOutcome::kNoAnswer, "no XdndFinished from the target");
        }
        if (fromTarget(event, atoms.finished)) {
            // Before version 5 the message has no verdict: finished is taken.
            const bool taken = version < 5 || (event.xclient.data.l[1] & 1) != 0;
            trap.Sync();
            return finish(taken ? DropOutcome::kDropped : DropOutcome::kDropRefused,
                          taken ? "dropped" : "the target refused the drop");
        }
    }
}

DropReport RunDrop(int x, int y, const std::string& uriList)
{
    // Turns a failure such as a display that cannot be opened into a report: the text goes to
    // detail, and outcome keeps the value DropReport starts with.
    try {
        return Drop(x, y, uriList);
    } catch (const std::exception& e) {
        DropReport report;
        report.detail = e.what();
        return report;
    }
}

} // namespace

const char* ToString(DropOutcome outcome)
{
    // Has no default case, so compilers can warn about an enumerator left out; the "?" is for
    // values outside the enum.
    switch (outcome) {
    case DropOutcome::kNoTarget:
        return "no target";
    case DropOutcome::kRefused:
        return "refused";
    case DropOutcome::kDropped:
        return "dropped";
    case DropOutcome::kDropRefused:
        return "drop refused";
    case DropOutcome::kNoAnswer:
        return "no answer";
    case DropOutcome::kError:
        return "error";
    }
    return "?";
}

std::string FileUriList(const std::vector<std::string>& paths)
{
    std::string list;
    for (const std::string& path : paths) {
        list += "file://";
        for (const char c : path) {
            // Unsigned, as a negative char would be widened and print as FFFFFFC3 instead of C3.
            // Each byte is escaped by itself: an é in UTF-8 becomes %C3%A9.
            const auto byte = static_cast<unsigned char>(c);
            const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                               (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                               byte == '~' || byte == '/';
            if (plain) {
                list += c;
            } else {
                // Room for the percent sign, two digits and the closing null.
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
                list += escaped;
            }
        }
        list += "\r\n";
    }
    return list;
}

std::future<DropReport> StartUriListDrop(int x, int y, std::string uriList)
{
    // The async policy starts a thread instead of deferring the work to get(). The future's
    // destructor waits for the drop to end, so a caller that discards it blocks right there.
    return std::async(std::launch::async, [x, y, list = std::move(uriList)] { return RunDrop(x, y, list); });
}

} // namespace ZEK::Test
