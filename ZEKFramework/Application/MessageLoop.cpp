#include "ZEKFramework/Application/MessageLoop.h"

#include "Platform/Window/Window.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/OSWindow.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

namespace ZEK {

bool MessageLoop::RunOnce(std::int32_t timeoutMs)
{
    const std::int32_t wait = mIdleWanted ? 0 : timeoutMs;
    bool quit = false;
    const bool got = OSWindow::DispatchEvents(mBackend, wait, quit);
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
        if (application) {
            mIdleWanted = application->RunIdle(count);
        } else {
            mIdleWanted = LNotificationCenterManager::DispatchAll(count == 0) && count < 2;
        }
    }
    if (application) {
        application->DeliverCommandLines();
    }
    // Painting comes last, as a paint message comes when nothing else waits.
    OSWindow::PaintWindows(mBackend);
    return !quit;
}

} // namespace ZEK
