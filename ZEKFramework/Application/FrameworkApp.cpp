#include "ZEKFramework/Application/FrameworkApp.h"

#include "Platform/Clock.h"
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/ObjectBase/Exception.h"
#include "ZEKFramework/Renderer/Renderer.h"
#include "ZEKFramework/System/ClipBoard.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

#include <algorithm>
#include <atomic>

namespace ZEK {

namespace {

std::atomic<LFrameworkApp*> gApplication{nullptr};

} // namespace

LFrameworkApp::LFrameworkApp(const ConstRCPtr<LControlFactory>& controlFactory)
    : mControlFactoryRCPtr(controlFactory), mRendererServicesProvider(*this)
{
    LFrameworkApp* none = nullptr;
    if (!gApplication.compare_exchange_strong(none, this, std::memory_order_acq_rel)) {
        ThrowRuntimeError(ExceptionText("Runtime Error", {"An application object exists already"},
                                        "ZEK::LFrameworkApp::LFrameworkApp"));
    }
    try {
        const ConstRCPtr<LNotificationCenter> centerRCPtr = LNotificationCenterManager::GetDefaultNotificationCenter();
        ConstRCPtr<LNotificationReceiver> receiverRCPtr;
        if (centerRCPtr) {
            receiverRCPtr = centerRCPtr->GetPostingReceiver();
        }
        mHotKeyManagerRCPtr = LGlobalHotKeyManager::Create(receiverRCPtr);
        mClipboardRCPtr = LClipboard::Create();
    } catch (...) {
        gApplication.store(nullptr, std::memory_order_release);
        throw;
    }
    RendererServices::SetProvider(&mRendererServicesProvider);
}

LFrameworkApp::~LFrameworkApp()
{
    if (RendererServices::GetProvider() == &mRendererServicesProvider) {
        RendererServices::SetProvider(nullptr);
    }
    LFrameworkApp* self = this;
    gApplication.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

ZEKRESULT LFrameworkApp::OnCommandLine(const WString&)
{
    return S_OK;
}

void LFrameworkApp::PostCommandLine(std::u16string commandLine)
{
    std::lock_guard<std::mutex> lock(mCommandLinesLock);
    mCommandLines.push_back(std::move(commandLine));
}

std::size_t LFrameworkApp::DeliverCommandLines()
{
    std::deque<std::u16string> taken;
    {
        std::lock_guard<std::mutex> lock(mCommandLinesLock);
        taken.swap(mCommandLines);
    }
    for (const std::u16string& commandLine : taken) {
        OnCommandLine(WString(std::u16string_view(commandLine)));
    }
    return taken.size();
}

std::int32_t LFrameworkApp::ShowMessageBox(const WString& text, const WString& caption, std::uint32_t)
{
    DebugOutput::Narrow() << ToUtf8(caption) << ": " << ToUtf8(text) << "\n";
    return 0;
}

LFrameworkApp* LFrameworkApp::GetApplication()
{
    return gApplication.load(std::memory_order_acquire);
}

ZEKRESULT LFrameworkApp::AddHotKeyTable(const ConstRCPtr<LStringTable>& table)
{
    return ConstCastRawPointer(mHotKeyManagerRCPtr)
        ->GetKeyBindings()
        .AddTable(table, WString(LGlobalHotKeyManager::kStringTablePrefix));
}

ZEKRESULT LFrameworkApp::BindExitKey()
{
    LKeyBindingMap& bindings = ConstCastRawPointer(mHotKeyManagerRCPtr)->GetKeyBindings();
    const KeyCode exitKey = KeyCode::FromString(WString(kExitKey));
    if (!bindings.FindCommand(exitKey.code).IsEmpty()) {
        return S_FALSE;
    }
    return bindings.AddBinding(exitKey, WString(kExitCommand));
}

std::uint32_t LFrameworkApp::GetTimeInMilliseconds() const
{
    return Platform::GetTickCount();
}

double LFrameworkApp::GetTimeInSeconds()
{
    const std::uint32_t now = GetTimeInMilliseconds();
    if (mClockStarted) {
        // Unsigned difference: correct across the wrap of the 32-bit count.
        mElapsedMilliseconds += static_cast<std::uint32_t>(now - mPreviousMilliseconds);
    }
    mClockStarted = true;
    mPreviousMilliseconds = now;
    // Counted in whole milliseconds, so no rounding error builds up.
    return static_cast<double>(mElapsedMilliseconds) / 1000.0;
}

ZEKRESULT LFrameworkApp::GetKeyState(std::uint8_t, bool& down, bool& toggled) const
{
    down = false;
    toggled = false;
    return E_FAIL;
}

std::int32_t LFrameworkApp::AddRootWindow(const ConstRCPtr<LRootWindow>& rootWindow)
{
    if (!rootWindow) {
        return E_INVALIDARG;
    }
    const auto found = std::find(mRootWindows.begin(), mRootWindows.end(), rootWindow);
    if (found != mRootWindows.end()) {
        return static_cast<std::int32_t>(found - mRootWindows.begin());
    }
    mRootWindows.push_back(rootWindow);
    return static_cast<std::int32_t>(mRootWindows.size() - 1);
}

std::int32_t LFrameworkApp::RemoveRootWindow(const ConstRCPtr<LRootWindow>& rootWindow)
{
    const auto found =
        rootWindow ? std::find(mRootWindows.begin(), mRootWindows.end(), rootWindow) : mRootWindows.end();
    if (found == mRootWindows.end()) {
        return E_INVALIDARG;
    }
    mRootWindows.erase(found);
    return static_cast<std::int32_t>(mRootWindows.size());
}

ConstRCPtr<LRootWindow> LFrameworkApp::GetRootWindowAt(std::uint32_t index) const
{
    return index < mRootWindows.size() ? mRootWindows[index] : nullptr;
}

ConstRCPtr<LRootWindow> LFrameworkApp::GetActiveRootWindow() const
{
    for (auto it = mRootWindows.rbegin(); it != mRootWindows.rend(); ++it) {
        if (IsRootWindowActive(**it)) {
            return *it;
        }
    }
    return nullptr;
}

ZEKRESULT LFrameworkApp::GetPointerScreenPosition(PointLong& point) const
{
    const ConstRCPtr<LRootWindow> activeRCPtr = GetActiveRootWindow();
    if (!activeRCPtr) {
        return GetSystemPointerPosition(point);
    }
    const PointLong clientPoint = GetRootWindowPointerPosition(*activeRCPtr);
    const ConstRCPtr<IWindowOSServices>& servicesRCPtr = activeRCPtr->GetWindowServices();
    point = servicesRCPtr ? servicesRCPtr->ClientToScreen(clientPoint) : clientPoint;
    return S_OK;
}

ConstRCPtr<LMeasurementRenderer> LFrameworkApp::GetMeasurementRenderer() const
{
    return mRootWindows.empty() ? nullptr : GetRootWindowRenderer(*mRootWindows.front());
}

std::uint32_t LFrameworkApp::GetMouseButtonState() const
{
    return 0;
}

IWindowOSServices::CursorHandle LFrameworkApp::GetApplicationCursor(const WString&) const
{
    return 0;
}

void LFrameworkApp::OnToolTipShown(const ConstRCPtr<LRootWindow>&, const ConstRCPtr<LControl>&, const RectLong&) {}

void LFrameworkApp::OnToolTipHidden(const ConstRCPtr<LRootWindow>&, const ConstRCPtr<LControl>&) {}

ZEKRESULT LFrameworkApp::OnMonitorChanged(const ConstRCPtr<LRootWindow>&, const RectLong&, const RectLong&)
{
    return S_OK;
}

bool LFrameworkApp::IsRootWindowActive(const LRootWindow& rootWindow) const
{
    const ConstRCPtr<IWindowOSServices>& services = rootWindow.GetWindowServices();
    return services && services->IsActive();
}

PointLong LFrameworkApp::GetRootWindowPointerPosition(const LRootWindow& rootWindow) const
{
    const ConstRCPtr<IWindowOSServices>& services = rootWindow.GetWindowServices();
    return services ? ConstCastRawPointer(services)->GetPointerPosition() : PointLong();
}

ConstRCPtr<LMeasurementRenderer> LFrameworkApp::GetRootWindowRenderer(const LRootWindow&) const
{
    return nullptr;
}

ZEKRESULT LFrameworkApp::GetSystemPointerPosition(PointLong&) const
{
    return E_FAIL;
}

ConstRCPtr<LMeasurementRenderer> LFrameworkApp::RendererServicesProvider::GetMeasurementRenderer() const
{
    return mApplication.GetMeasurementRenderer();
}

std::uint32_t LFrameworkApp::RendererServicesProvider::GetTime() const
{
    return mApplication.GetTimeInMilliseconds();
}

} // namespace ZEK
