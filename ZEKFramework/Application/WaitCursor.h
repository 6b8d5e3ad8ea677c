// The wait cursor of a blocking step: while it lives, the application's
// active root window (else its first) shows the "UI_CURSOR_WAIT" cursor and
// the status bar a text. Made on the UI thread; its construction runs one
// idle pass so that the cursor and the text reach the screen before the step
// blocks. Nested wait cursors put back their cursors in reverse order.
#pragma once

#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Utilities/Storage/String.h"

namespace ZEK {

class WaitCursor {
public:
    // Sets the wait cursor (nothing without an application or a root
    // window), shows statusText at once and runs one first idle pass.
    explicit WaitCursor(const WString& statusText);
    // Puts back the cursor it replaced (none: the root window's arrow) and
    // queues the status bar's default text.
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    IWindowOSServices::CursorHandle mPreviousCursor = 0;
    ConstRCPtr<LRootWindow> mRootWindow;
};

} // namespace ZEK
