/*
 * Swaps a root window's cursor and the status text for the length of a scope. The constructor
 * keeps both the window and the cursor that SetCursor gave back, so the destructor restores that
 * same window even if another one has become active meanwhile.
 */
#include "ZEKFramework/Application/WaitCursor.h"

#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/CursorIds.h"

namespace ZEK {

WaitCursor::WaitCursor(const WString& statusText)
{
    LFrameworkApp* application = LFrameworkApp::GetApplication();
    if (!application) {
        return;
    }
    mRootWindow = application->GetActiveRootWindow();
    if (!mRootWindow) {
        mRootWindow = application->GetRootWindowAt(0);
    }
    if (mRootWindow) {
        mPreviousCursor =
            ConstCastRawPointer(mRootWindow)->SetCursor(application->GetApplicationCursor(CursorId::kWait));
    }
    // Reached without a root window too: the text and the idle pass need only the application.
    application->SetStatusText(statusText, true);
    application->OnIdle(true);
}

WaitCursor::~WaitCursor()
{
    if (mRootWindow) {
        ConstCastRawPointer(mRootWindow)->SetCursor(mPreviousCursor);
    }
    // Looked up afresh, since the application may have gone while the step ran.
    if (LFrameworkApp* application = LFrameworkApp::GetApplication()) {
        application->ResetStatusText(false);
    }
    mRootWindow = nullptr;
}

} // namespace ZEK
