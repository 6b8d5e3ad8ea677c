// The CLIPBOARD selection through xclip (run with an argument vector, no
// shell), for tests of a window's clipboard against another client.
#pragma once

#include <future>
#include <string>

namespace ZEK::Test {

struct ClipboardResult {
    bool ok = false;
    // The text read (GetClipboardText).
    std::string text;
    // Why it failed: xclip missing, its exit status and its own message, no
    // answer in time.
    std::string error;
};

// Makes xclip the owner of CLIPBOARD with text (UTF-8) and returns once it
// owns it. The helper owns the selection for a moment first to see xclip take
// it, so a window that watches the clipboard sees two changes of owner. xclip
// then serves the text in the background until another client takes the
// selection or the server ends.
ClipboardResult SetClipboardText(const std::string& text);

// Reads CLIPBOARD as UTF-8 text with xclip. Blocks until the owner has
// answered: when the owner is a window of the test's own thread, use
// StartClipboardRead and pump the window's events until it is ready.
ClipboardResult GetClipboardText();
std::future<ClipboardResult> StartClipboardRead();

} // namespace ZEK::Test
