// The system clipboard, as text (UTF-8), and whether this program owns it.
//
// The program owns the clipboard from its own successful write until another
// client takes it; the window layer's event pump reports that (SDL's
// SDL_CLIPBOARDUPDATE) through NotifyClipboardUpdate. Ownership is decided by
// these two events alone, never by anything found on the clipboard, so no
// other program can make us believe we still own it. The sequence number
// changes with each of them.
//
// The system side is SDL's clipboard; tests without a display put the
// headless stand-in in its place. User-interface thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace ZEK::Platform::Window {

// What holds the clipboard's text.
class IClipboardBackend {
public:
    virtual ~IClipboardBackend() = default;
    virtual bool HasText() = 0;
    // The text; nullopt when it cannot be read.
    virtual std::optional<std::string> GetText() = 0;
    // Takes the clipboard with this text; false when the system refuses.
    virtual bool SetText(const std::string& text) = 0;
};

// SDL's clipboard (the CLIPBOARD selection on X11); it needs SDL's video
// subsystem, and the program must keep pumping events to serve it.
class SdlClipboardBackend : public IClipboardBackend {
public:
    bool HasText() override;
    std::optional<std::string> GetText() override;
    bool SetText(const std::string& text) override;
};

// A clipboard inside the process, for tests and runs without a display.
// TakeByOtherClient plays another program copying text: it replaces the text
// and reports the update as the event pump would.
class HeadlessClipboardBackend : public IClipboardBackend {
public:
    bool HasText() override { return !mText.empty(); }
    std::optional<std::string> GetText() override;
    bool SetText(const std::string& text) override;

    void TakeByOtherClient(std::string text);
    // Makes reads and writes fail, as a system that refuses would.
    bool failing = false;
    // How many times the text was read.
    int reads = 0;

private:
    std::string mText;
};

// The backend in use: SDL's unless one is set (null restores SDL's).
void SetClipboardBackend(std::shared_ptr<IClipboardBackend> backend);
IClipboardBackend& GetClipboardBackend();

bool HasClipboardText();
std::optional<std::string> GetClipboardText();
// Writes text and, on success, owns the clipboard (an empty text included:
// that places nothing, but the clipboard is ours).
bool SetClipboardText(const std::string& text);

bool OwnsClipboard();
std::uint32_t GetClipboardSequenceNumber();

// Another client took the clipboard: we own it no longer, the sequence
// number changes and the loss handler runs. The event pump calls this for
// SDL_CLIPBOARDUPDATE.
void NotifyClipboardUpdate();

// Called by NotifyClipboardUpdate (the application's clipboard service
// forgets its content). Returns a token for ClearClipboardLossHandler, which
// removes the handler only while it is still the one set.
std::uint64_t SetClipboardLossHandler(std::function<void()> handler);
void ClearClipboardLossHandler(std::uint64_t token);

} // namespace ZEK::Platform::Window
