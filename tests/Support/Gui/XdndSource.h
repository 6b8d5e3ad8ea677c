// A drag-and-drop source of the test's own (XDND version 5 over Xlib): offers
// a "text/uri-list" to the window under a screen point and completes the drop.
// It runs on its own thread with its own connection, so the test keeps pumping
// the target window's events while the drop goes on.
#pragma once

#include <future>
#include <string>
#include <vector>

namespace ZEK::Test {

enum class DropOutcome {
    kNoTarget,    // no XDND-aware window under the point
    kRefused,     // the target's status did not accept the offer; left
    kDropped,     // the target finished the drop and accepted it
    kDropRefused, // the target finished the drop and refused it
    kNoAnswer,    // the target did not answer in time (detail says to what)
    kError,       // no display, or the server refused a request
};

struct DropReport {
    DropOutcome outcome = DropOutcome::kError;
    // Whether the target fetched the offered data.
    bool dataRequested = false;
    std::string detail;
};

const char* ToString(DropOutcome outcome);

// The "text/uri-list" body naming paths: one "file://" URI a line, each line
// ended by CR LF, every byte of a path other than letters, digits and
// "-._~/" written as %XX (so a control character in a name reaches the
// target encoded, as a file manager sends it).
std::string FileUriList(const std::vector<std::string>& paths);

// Starts dropping uriList (sent as it is: a hand-made body can carry raw
// control characters) on the window under the root point (x, y). The report
// is ready once the drop has ended; every wait in it is bounded.
std::future<DropReport> StartUriListDrop(int x, int y, std::string uriList);

} // namespace ZEK::Test
