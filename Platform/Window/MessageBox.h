// Message boxes that reach the person at the screen: a modal box of the
// display library's own (it needs no other program), shown by a fresh start
// of the program's own executable that does nothing else. It works before
// any window of the program exists and without one. A box that belongs to a
// window of the program is that window's transient (the window manager
// keeps it above the window, and places it over it); the UI thread either
// waits until the person closes it (ShowMessageBox) or goes on, for example
// with the owner's modal loop, which keeps the windows painted, asking now
// and then whether it has closed (StartMessageBox).
//
// A box is shown only where a person can see it: a display is named (DISPLAY
// or WAYLAND_DISPLAY) and the run was not marked unattended (its caller waits
// for the program's end, and a box would hold that end up until someone
// closes it). Otherwise nothing is shown and the caller's line on standard
// error is all there is. This layer writes nothing to standard error itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ZEK::Platform::Window {

enum class MessageBoxIcon : std::uint8_t { kInformation, kWarning, kError };

struct MessageBoxButton {
    // What ShowMessageBox answers when the person presses it.
    std::int32_t id = 0;
    // UTF-8.
    std::string label;
    // Return presses it.
    bool isDefault = false;
    // Escape presses it; closing the box answers it too.
    bool isCancel = false;
};

struct MessageBoxRequest {
    // UTF-8, shown as they are (no markup).
    std::string title;
    std::string text;
    MessageBoxIcon icon = MessageBoxIcon::kInformation;
    // In order from left to right. Empty: one "OK" button of id kOkButtonId
    // that Return and Escape both press.
    std::vector<MessageBoxButton> buttons;
    // The window (its id) the box belongs to, whose transient it is; 0 for
    // none. Input the person gave the program's windows while the box was
    // open is dropped when it closes: a box is modal.
    std::uint32_t ownerWindow = 0;
};

// The answer of a box of the single "OK" button.
constexpr std::int32_t kOkButtonId = 1;

// Whether a box can reach a person: a display is named and the run is not
// unattended.
bool CanShowMessageBoxes();

// Marks the process's run as unattended (no box is shown from then on) or
// attended again.
void SetUnattendedRun(bool unattended);

// Shows the box and waits until the person closes it: the id of the button
// pressed (the cancel button's, else the last button's, when the box is
// closed another way). Empty when no box is shown: CanShowMessageBoxes says
// no, or the box could not be made (error then says why).
std::optional<std::int32_t> ShowMessageBox(const MessageBoxRequest& request, std::string* error = nullptr);

// A box that StartMessageBox showed, open until the person closes it.
// UI thread only.
class RunningMessageBox {
public:
    virtual ~RunningMessageBox() = default;
    // Whether the box has closed (its answer is known); never waits.
    virtual bool Poll() = 0;
    // Waits until the box has closed: ShowMessageBox's answer.
    virtual std::optional<std::int32_t> Wait(std::string* error = nullptr) = 0;
    // Closes the box as if the person had closed it.
    virtual void Close() = 0;
};

// Shows the box as ShowMessageBox does and returns at once, while it is
// open. A box that is not shown (or a presenter's, which answers at once) is
// closed already.
std::unique_ptr<RunningMessageBox> StartMessageBox(const MessageBoxRequest& request);

// What shows a box: the request and its buttons as ShowMessageBox completed
// them; the button's id, or empty with error set when it could not show it.
using MessageBoxPresenter =
    std::function<std::optional<std::int32_t>(const MessageBoxRequest& request, std::string& error)>;

// Puts presenter in place of the display library's box (tests); null restores
// the library's. ShowMessageBox asks CanShowMessageBoxes before either.
void SetMessageBoxPresenter(MessageBoxPresenter presenter);

// The program is ending (a signal asked it to): every box of the display
// library open now closes as if the person had closed it, and a box asked
// for from now on is not shown; each answers as a closed box does (its
// cancel button, else its last). Any thread.
void CloseMessageBoxesForExit();

// Text as the library's box shows it, which does not wrap: every line longer
// than width characters broken at its last blank within width (the blank
// dropped), a word longer than a line cut at width.
std::string WrapMessageBoxText(std::string_view text, std::size_t width);

// Text that fits the screen in the library's box, which grows with its text:
// a word (a name) longer than three lines keeps its start and its end, "..."
// in place of its middle, within three lines; then wrapped at width
// (WrapMessageBoxText); of more than lines lines the first lines - 1 and a
// last line "...".
std::string FitMessageBoxText(std::string_view text, std::size_t width, std::size_t lines);

} // namespace ZEK::Platform::Window
