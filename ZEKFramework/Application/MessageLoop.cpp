#include "ZEKFramework/Application/MessageLoop.h"

#include "Platform/Window/Window.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

#include <exception>
#include <string>

namespace ZEK {

namespace {

// Whether a box about a failure is open: a failure meanwhile is only
// written down.
bool gReporting = false;

// An exception broke off the part of a turn it came from: the program goes
// on, with the person's unsaved work, and says so, once for each failure (one
// that comes back every turn would put up box after box).
void ReportFailure(const std::string& what)
{
    LFrameworkApp* application = LFrameworkApp::GetApplication();
    if (!application || gReporting || !application->MarkFailureReported(what)) {
        DebugOutput::Narrow() << "The event loop goes on after an exception: " << what << std::endl;
        return;
    }
    gReporting = true;
    WString text = application->GetFrameworkString(LFrameworkApp::kUnexpectedErrorId);
    text.Replace(WString(u"%s"), WString(std::string_view(what)));
    try {
        application->ShowMessageBox(text, application->GetFrameworkString(LFrameworkApp::kStartupErrorCaptionId),
                                    LFrameworkApp::kIconError);
    } catch (...) {
        DebugOutput::Narrow() << "The event loop goes on after an exception: " << what << std::endl;
    }
    gReporting = false;
}

// Runs step; an exception it lets out is reported, and the loop goes on.
template <class Step>
void RunGuarded(Step&& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        ReportFailure(e.what());
    } catch (...) {
        ReportFailure("unknown exception");
    }
}

} // namespace

bool MessageLoop::RunOnce(std::int32_t timeoutMs)
{
    const std::int32_t wait = mIdleWanted ? 0 : timeoutMs;
    bool quit = false;
    bool got = true;
    RunGuarded([&] { got = OSWindow::DispatchEvents(mBackend, wait, quit); });
    if (got || wait != 0) {
        mIdleCount = 0;
        mIdleWanted = true;
    }
    return FinishTurn(quit);
}

void MessageLoop::Run()
{
    while (RunOnce()) {
        const LFrameworkApp* application = LFrameworkApp::GetApplication();
        if (application && application->IsExiting() && application->GetRootWindowCount() == 0) {
            return;
        }
    }
}

bool MessageLoop::RunSingleTurn(Platform::Window::Backend& backend, std::int32_t timeoutMs)
{
    bool quit = false;
    OSWindow::DispatchEvents(backend, timeoutMs, quit);
    return MessageLoop(backend).FinishTurn(quit);
}

bool MessageLoop::FinishTurn(bool quit)
{
    LFrameworkApp* application = LFrameworkApp::GetApplication();
    // Once asked to quit, nothing more runs but the painting.
    if (mIdleWanted && !quit) {
        const std::int32_t count = mIdleCount++;
        // A pass broken off has no work left that it knows of.
        mIdleWanted = false;
        RunGuarded([&] {
            if (application) {
                mIdleWanted = application->RunIdle(count);
            } else {
                mIdleWanted = LNotificationCenterManager::DispatchAll(count == 0) && count < 2;
            }
        });
    }
    if (application) {
        RunGuarded([&] { application->DeliverCommandLines(); });
    }
    // Painting comes last, as a paint message comes when nothing else waits.
    RunGuarded([&] { OSWindow::PaintWindows(mBackend); });
    return !quit;
}

} // namespace ZEK
