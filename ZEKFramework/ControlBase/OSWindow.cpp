#include "ZEKFramework/ControlBase/OSWindow.h"

#include "Platform/File.h"
#include "Platform/Settings.h"
#include "Platform/Window/Keys.h"
#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/Application/MessageLoop.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/Controls/TextRefusal.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/Utilities/DebugOutput.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace ZEK {

namespace Win = Platform::Window;

// The layer's modifier flags are the key records' own.
static_assert(Win::Modifiers::kCtrl == Modifier::kCtrl && Win::Modifiers::kLeftCtrl == Modifier::kLeftCtrl &&
              Win::Modifiers::kRightCtrl == Modifier::kRightCtrl && Win::Modifiers::kShift == Modifier::kShift &&
              Win::Modifiers::kLeftShift == Modifier::kLeftShift &&
              Win::Modifiers::kRightShift == Modifier::kRightShift && Win::Modifiers::kAlt == Modifier::kAlt &&
              Win::Modifiers::kLeftAlt == Modifier::kLeftAlt && Win::Modifiers::kRightAlt == Modifier::kRightAlt &&
              Win::Modifiers::kWindows == Modifier::kWindows &&
              Win::Modifiers::kLeftWindows == Modifier::kLeftWindows &&
              Win::Modifiers::kRightWindows == Modifier::kRightWindows);

namespace {

using OSWindowRegistry = std::map<std::pair<const Win::Backend*, std::uint32_t>, RCPtr<OSWindow>>;

// The listed windows. UI thread.
OSWindowRegistry& GetRegistry()
{
    static OSWindowRegistry registry;
    return registry;
}

// Ctrl, Shift and Alt: what pointer records carry.
std::uint32_t PointerModifiers(std::uint32_t modifiers)
{
    return modifiers & (Win::Modifiers::kCtrl | Win::Modifiers::kShift | Win::Modifiers::kAlt);
}

RectT<std::int32_t> ToRect(const Win::Rect& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

void PutInt(std::uint8_t* out, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
}

std::int32_t GetInt(const std::uint8_t* in)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
        bits |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

} // namespace

OSWindow::OSWindow(Win::Backend& backend) : mBackend(backend) {}

OSWindow::~OSWindow()
{
    if (mWindow) {
        mWindow->SetAcceptDrops(false);
        mWindow.reset();
    }
}

ZEKRESULT OSWindow::Create(const Win::WindowParams& params, OSWindow* owner)
{
    if (mWindow) {
        return E_FAIL;
    }
    Win::WindowParams made = params;
    made.owner = owner && owner->mWindow ? owner->mId : 0;
    mWindow = mBackend.CreateWindow(made);
    if (!mWindow) {
        return E_FAIL;
    }
    mId = mWindow->GetId();
    mOwnerId = made.owner;
    const Win::Rect client = mWindow->GetClientRect();
    {
        std::lock_guard<std::mutex> lock(mLock);
        mClientWidth = client.width;
        mClientHeight = client.height;
    }
    GetRegistry()[{&mBackend, mId}] = RCPtr<OSWindow>(this);
    return S_OK;
}

ZEKRESULT OSWindow::InitializeRenderer(std::int32_t rendererType)
{
    if (!mWindow) {
        return E_FAIL;
    }
    RectT<std::int32_t> client;
    GetClientRect(client);
    return AttachRenderer(LRenderer::Create(rendererType, client, mWindow.get()));
}

ZEKRESULT OSWindow::AttachRenderer(const ConstRCPtr<LRenderer>& renderer)
{
    if (!mWindow || !renderer) {
        return E_FAIL;
    }
    mRenderer = renderer;
    RectT<std::int32_t> client;
    GetClientRect(client);
    RCPtr<LRenderContextInfo> context;
    ConstCastRawPointer(mRenderer)->InitRenderContextInfo(client, mWindow.get(), false, context);
    mRenderContext = context;
    if (mRootWindow) {
        // A new renderer: the window keeps its root window.
        return S_OK;
    }
    mRootWindow = LRootWindow::Create(mRenderer, ConstRCPtr<IWindowOSServices>(this));
    const Win::Rect screenClient = mWindow->GetClientRect();
    ConstCastRawPointer(mRootWindow)->SetClientRect(ToRect(screenClient));
    if (LFrameworkApp* application = LFrameworkApp::GetApplication()) {
        application->AddRootWindow(mRootWindow);
    }
    ReportMonitor();
    mWindow->SetAcceptDrops(true);
    return S_OK;
}

void OSWindow::Show(bool show)
{
    ShowWindow(show ? kShowNormal : kShowHide);
}

void OSWindow::Destroy()
{
    if (!mWindow) {
        return;
    }
    // Kept alive to the end: the registry's reference goes below.
    const RCPtr<OSWindow> self(this);
    // The windows it owns go first (a modal dialog's run then ends), from
    // the last made.
    std::vector<RCPtr<OSWindow>> owned;
    for (const auto& [key, window] : GetRegistry()) {
        if (key.first == &mBackend && window->mOwnerId == mId && window.Get() != this) {
            owned.push_back(window);
        }
    }
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        (*it)->Destroy();
    }
    StorePlacement();
    // No drop may reach the window from here on.
    mWindow->SetAcceptDrops(false);
    ReleaseGrab();
    mCaptureHeld = false;
    const ConstRCPtr<LRootWindow> root = std::move(mRootWindow);
    mRootWindow = nullptr;
    if (root) {
        if (LFrameworkApp* application = LFrameworkApp::GetApplication()) {
            application->RemoveRootWindow(root);
        }
        ConstCastRawPointer(root)->ReleaseCircularReferences();
    }
    mRenderContext = nullptr;
    mRenderer = nullptr;
    const bool hadFocus = mWindow->HasFocus();
    mWindow.reset();
    // A popup gives the focus back to its owner.
    if (OSWindow* owner = GetOwner(); hadFocus && owner) {
        owner->mWindow->SetFocus();
    }
    GetRegistry().erase({&mBackend, mId});
}

bool OSWindow::ActivateModalChild()
{
    const ConstRCPtr<LRootWindow> child = mRootWindow ? mRootWindow->GetModalChild() : nullptr;
    OSWindow* window = child ? dynamic_cast<OSWindow*>(ConstCastRawPointer(child->GetWindowServices())) : nullptr;
    if (!window || !window->mWindow) {
        return false;
    }
    // A modal window over the modal window is the one that takes input.
    if (window->ActivateModalChild()) {
        return true;
    }
    window->mWindow->Raise();
    window->mWindow->SetFocus();
    return true;
}

OSWindow* OSWindow::GetOwner() const
{
    // Looked up each time: the owner may be gone.
    return mOwnerId != 0 ? Find(mBackend, mOwnerId) : nullptr;
}

void OSWindow::SetPlacementStore(const std::string& settingsPath, const std::string& section)
{
    mPlacementPath = settingsPath;
    mPlacementSection = section;
}

std::array<std::uint8_t, OSWindow::kPlacementSize> OSWindow::MakePlacement(const Placement& placement)
{
    const Win::Rect& normal = placement.normal;
    // length, flags, show command, minimized position, maximized position,
    // normal rectangle (left, top, right, bottom); little-endian 32-bit.
    std::array<std::uint8_t, kPlacementSize> record{};
    PutInt(&record[0], static_cast<std::int32_t>(kPlacementSize));
    PutInt(&record[4], 0);
    PutInt(&record[8], placement.maximized ? kShowMaximized : kShowNormal);
    PutInt(&record[12], -1);
    PutInt(&record[16], -1);
    PutInt(&record[20], -1);
    PutInt(&record[24], -1);
    PutInt(&record[28], normal.x);
    PutInt(&record[32], normal.y);
    PutInt(&record[36], static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{normal.x} + normal.width,
                                                                           std::numeric_limits<std::int32_t>::min(),
                                                                           std::numeric_limits<std::int32_t>::max())));
    PutInt(&record[40], static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{normal.y} + normal.height,
                                                                           std::numeric_limits<std::int32_t>::min(),
                                                                           std::numeric_limits<std::int32_t>::max())));
    return record;
}

std::optional<OSWindow::Placement> OSWindow::ReadPlacement(std::span<const std::uint8_t> record,
                                                           const std::vector<Win::Rect>& displays)
{
    if (record.size() != kPlacementSize || GetInt(&record[0]) != static_cast<std::int32_t>(kPlacementSize)) {
        return std::nullopt;
    }
    const std::int64_t left = GetInt(&record[28]);
    const std::int64_t top = GetInt(&record[32]);
    const std::int64_t right = GetInt(&record[36]);
    const std::int64_t bottom = GetInt(&record[40]);
    constexpr std::int64_t kLargest = 32767;
    if (right <= left || bottom <= top || right - left > kLargest || bottom - top > kLargest) {
        return std::nullopt;
    }
    const Win::Rect rect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                         static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
    const bool onDisplay =
        std::any_of(displays.begin(), displays.end(), [&](const Win::Rect& d) { return d.Intersects(rect); });
    if (!onDisplay) {
        return std::nullopt;
    }
    return Placement{rect, GetInt(&record[8]) == kShowMaximized};
}

bool OSWindow::RestorePlacement()
{
    if (!mWindow || mPlacementPath.empty() || mPlacementSection.empty()) {
        return false;
    }
    const auto stored = Platform::Settings::ReadBinary(mPlacementPath, mPlacementSection, kPlacementName);
    if (!stored) {
        return false;
    }
    const std::optional<Placement> placement = ReadPlacement(*stored, mBackend.GetDisplays());
    if (!placement) {
        return false;
    }
    // The client's own rectangle: the decoration, whatever it is, goes
    // around it.
    mWindow->SetClientRect(placement->normal);
    if (placement->maximized) {
        mWindow->Maximize();
    }
    return true;
}

void OSWindow::StorePlacement()
{
    if (!mWindow || !mRootWindow || mOwnerId != 0 || mPlacementPath.empty() || mPlacementSection.empty()) {
        return;
    }
    if (!IsFirstRootWindow()) {
        return;
    }
    const auto record = MakePlacement({mWindow->GetNormalClientRect(), mWindow->IsMaximized()});
    Platform::ForgetWriteFailure();
    if (Platform::Settings::WriteBinary(mPlacementPath, mPlacementSection, kPlacementName, record)) {
        return;
    }
    // A file that cannot be used at all was reported when it was read; a
    // write that failed is reported here, with its cause.
    const Platform::WriteFailure failure = Platform::GetLastWriteFailure();
    if (failure.error != 0) {
        DebugOutput::Narrow() << mPlacementPath << ": the window position could not be saved: "
                              << (failure.path == mPlacementPath ? Platform::DescribeFileError(failure.error)
                                                                 : Platform::DescribeWriteFailure(failure))
                              << "; the file on the disk is left as it was" << std::endl;
    }
}

OSWindow* OSWindow::Find(const Win::Backend& backend, std::uint32_t id)
{
    OSWindowRegistry& registry = GetRegistry();
    const auto found = registry.find({&backend, id});
    return found != registry.end() ? found->second.Get() : nullptr;
}

bool OSWindow::RunEventLoopOnce(Win::Backend& backend, std::int32_t timeoutMs)
{
    return MessageLoop::RunSingleTurn(backend, timeoutMs);
}

bool OSWindow::DispatchEvents(Win::Backend& backend, std::int32_t timeoutMs, bool& quit)
{
    Win::Event event;
    const bool any = backend.WaitEvent(event, timeoutMs);
    bool got = any;
    // Events that keep making events (two windows resizing each other) still
    // leave room for the idle pass and painting.
    constexpr int kMostEventsPerTurn = 1000;
    for (int handled = 0; got && handled < kMostEventsPerTurn; ++handled) {
        if (event.type == Win::EventType::Quit) {
            quit = true;
        } else if (event.window != 0) {
            if (const RCPtr<OSWindow> window = Find(backend, event.window)) {
                window->HandleEvent(event);
            }
        } else if (event.type == Win::EventType::DisplayChanged) {
            std::vector<RCPtr<OSWindow>> windows;
            for (const auto& [key, window] : GetRegistry()) {
                if (key.first == &backend) {
                    windows.push_back(window);
                }
            }
            for (const RCPtr<OSWindow>& window : windows) {
                window->OnDisplayChanged();
            }
        }
        if (handled + 1 < kMostEventsPerTurn) {
            got = backend.WaitEvent(event, 0);
        }
    }
    return any;
}

void OSWindow::PaintWindows(Win::Backend& backend)
{
    std::vector<RCPtr<OSWindow>> windows;
    for (const auto& [key, window] : GetRegistry()) {
        if (key.first == &backend) {
            windows.push_back(window);
        }
    }
    for (const RCPtr<OSWindow>& window : windows) {
        window->PaintIfNeeded();
    }
}

void OSWindow::HandleEvent(const Win::Event& event)
{
    if (!mWindow) {
        return;
    }
    const RCPtr<OSWindow> self(this);
    // A window disabled by a modal child hears no input.
    const bool input = event.type == Win::EventType::PointerMove || event.type == Win::EventType::ButtonDown ||
                       event.type == Win::EventType::ButtonUp || event.type == Win::EventType::Wheel ||
                       event.type == Win::EventType::Key || event.type == Win::EventType::Text ||
                       event.type == Win::EventType::DropFile;
    if (input && !mEnabled) {
        // A press on a window under a modal window brings that one up, or
        // the other program's window it waits for.
        if (event.type == Win::EventType::ButtonDown && !ActivateModalChild() && mModalProcess != 0) {
            mWindow->KeepProcessWindowsAbove(mModalProcess, true);
        }
        return;
    }
    switch (event.type) {
    case Win::EventType::PointerMove:
        OnPointerMove(event);
        break;
    case Win::EventType::ButtonDown:
        OnButton(event, true);
        break;
    case Win::EventType::ButtonUp:
        OnButton(event, false);
        break;
    case Win::EventType::Wheel:
        OnWheel(event);
        break;
    case Win::EventType::Key:
        OnKey(event);
        break;
    case Win::EventType::Text:
        OnText(event);
        break;
    case Win::EventType::FocusIn:
        OnFocus(true);
        break;
    case Win::EventType::FocusOut:
        OnFocus(false);
        break;
    case Win::EventType::Expose:
        InvalidateAll();
        break;
    case Win::EventType::Resize:
        OnResize(event.x, event.y);
        break;
    case Win::EventType::Move:
        OnMove();
        break;
    case Win::EventType::Close:
        OnClose();
        break;
    case Win::EventType::DropFile:
        OnDrop(event);
        break;
    case Win::EventType::DisplayChanged:
        OnDisplayChanged();
        break;
    default:
        break;
    }
}

void OSWindow::OnButton(const Win::Event& event, bool down)
{
    const std::int32_t button = event.button;
    const PointLong point(event.x, event.y);
    mPointer = point;
    const std::uint32_t modifiers = PointerModifiers(event.modifiers);
    if (down) {
        if (mRootWindow && !mRootWindow->GetFocusControl()) {
            SetFocus();
        }
        mButtons |= static_cast<std::uint32_t>(button);
        if (!mRootWindow) {
            return;
        }
        if (mPressCount++ == 0 && !mCaptureHeld) {
            mCaptureHeld = true;
        }
        // The system's pointer grab lasts while a button is down.
        TakeGrab();
        const std::int32_t kind = event.clicks == 2 ? LRootWindow::kButtonDoubleClick : LRootWindow::kButtonPress;
        ConstCastRawPointer(mRootWindow)->OnMouseButton(kind, button, modifiers, point, 0);
        return;
    }
    mButtons &= ~static_cast<std::uint32_t>(button);
    if (!mRootWindow) {
        return;
    }
    const Win::Rect client = mWindow->GetClientRect();
    const Win::Point screen{client.x + point.x, client.y + point.y};
    if (mBackend.GetWindowAt(screen) != mId && mBackend.GetButtons() == 0 && mPressCount != 0) {
        // Released outside: the press ends here, and so does the capture.
        mPressCount = 0;
        mCaptureHeld = false;
        ReleaseGrab();
        ConstCastRawPointer(mRootWindow)->OnMouseButton(LRootWindow::kButtonRelease, button, modifiers, point, 0);
        ReleaseCapture();
        return;
    }
    // The last button is up: other programs and windows get the pointer's
    // input again, before the release is handled, since its handler may run
    // a modal dialog (a menu item, a button) that must take clicks; and after
    // it, should the handler have pressed the grab again.
    if (mButtons == 0) {
        ReleaseGrab();
    }
    ConstCastRawPointer(mRootWindow)->OnMouseButton(LRootWindow::kButtonRelease, button, modifiers, point, 0);
    if (mButtons == 0) {
        ReleaseGrab();
    }
}

void OSWindow::OnPointerMove(const Win::Event& event)
{
    const PointLong point(event.x, event.y);
    const Win::Rect client = mWindow->GetClientRect();
    const Win::Point screen{client.x + point.x, client.y + point.y};
    // The pointer over the window takes no capture: only a press does, and
    // its grab would keep other programs from the pointer.
    if (mRootWindow && mCaptureHeld && mBackend.GetButtons() == 0 &&
        (mBackend.GetWindowAt(screen) != mId || IsOverNonClient({screen.x, screen.y}))) {
        ReleaseCapture();
    }
    mPointer = point;
    if (mRootWindow) {
        ConstCastRawPointer(mRootWindow)->OnPointerMove(point, PointerModifiers(event.modifiers), 0);
    }
}

std::int32_t OSWindow::AccumulateWheel(std::int32_t& remainder, std::int32_t delta, bool horizontal)
{
    // A wheel message carries a signed 16-bit delta.
    const std::int64_t clamped = std::clamp<std::int64_t>(delta, -32768, 32767);
    std::int64_t rest = std::int64_t{remainder} + clamped;
    std::int32_t direction = -1;
    if (rest >= Win::kWheelDelta) {
        while (rest >= Win::kWheelDelta) {
            rest -= Win::kWheelDelta;
        }
        direction = horizontal ? 3 : 1;
    } else if (rest <= -Win::kWheelDelta) {
        while (rest <= -Win::kWheelDelta) {
            rest += Win::kWheelDelta;
        }
        direction = horizontal ? 2 : 0;
    }
    remainder = static_cast<std::int32_t>(rest);
    return direction;
}

void OSWindow::OnWheel(const Win::Event& event)
{
    const PointLong point(event.x, event.y);
    const std::int32_t deltas[2] = {event.wheelY, event.wheelX};
    for (int axis = 0; axis < 2; ++axis) {
        if (deltas[axis] == 0) {
            continue;
        }
        const std::int32_t direction = AccumulateWheel(mWheelRemainder[axis], deltas[axis], axis == 1);
        if (direction < 0) {
            continue;
        }
        mPointer = point;
        if (mRootWindow) {
            ConstCastRawPointer(mRootWindow)->OnMouseWheel(point, PointerModifiers(event.modifiers), direction);
        }
    }
}

void OSWindow::OnKey(const Win::Event& event)
{
    if (!mRootWindow) {
        return;
    }
    const auto modifiers = static_cast<std::int32_t>(event.modifiers);
    KeyCode code;
    if (event.virtualKey == 0) {
        // A key without a virtual key counts only with Alt held (as a
        // system key or with Ctrl+Alt).
        if ((event.modifiers & Win::Modifiers::kAlt) == 0) {
            return;
        }
        code = KeyCode(WChar(0), modifiers);
    } else {
        const std::int32_t previous = event.down ? (event.repeat ? 1 : 0) : 1;
        code = KeyCode(event.virtualKey, event.down, previous, modifiers);
    }
    ConstCastRawPointer(mRootWindow)->OnKey(LKeyParam::Create(code, true));
}

void OSWindow::OnText(const Win::Event& event)
{
    if (!mRootWindow || (event.modifiers & Win::Modifiers::kWindows) != 0) {
        return;
    }
    std::int32_t modifiers = 0;
    if (event.modifiers & Win::Modifiers::kShift) {
        modifiers |= Modifier::kShift;
    }
    if (event.modifiers & Win::Modifiers::kCtrl) {
        modifiers |= Modifier::kCtrl;
    }
    if (event.modifiers & Win::Modifiers::kAlt) {
        modifiers |= Modifier::kAlt;
    }
    for (const char16_t c : event.text) {
        if (!mRootWindow) {
            return;
        }
        ConstCastRawPointer(mRootWindow)->OnKey(LKeyParam::Create(KeyCode(static_cast<WChar>(c), modifiers), true));
    }
}

void OSWindow::OnFocus(bool in)
{
    // The focus may have come back already (a popup shown and the focus
    // given back to its owner): only a change that still holds counts.
    const bool focused = mBackend.GetFocusWindow() == mId;
    if (in != focused || in == mFocused) {
        return;
    }
    mFocused = in;
    if (!mRootWindow) {
        return;
    }
    if (in && !mEnabled && ActivateModalChild()) {
        // The keyboard belongs to the modal window.
        return;
    }
    if (in) {
        ConstCastRawPointer(mRootWindow)->RestoreFocus();
        return;
    }
    if (mCaptureHeld) {
        ReleaseCapture();
    }
    if (mRootWindow) {
        // A field that refuses its text keeps it, unsaid: the box would take
        // the keyboard from the window the person just chose, and the click
        // that chose it (a Close button's, say) would be lost under the box.
        // The field says it when its window has the keyboard back, or when
        // the one closing its window asks it to take the text.
        WString unsaid;
        const TextRefusal::HeldReason held(unsaid, false);
        ConstCastRawPointer(mRootWindow)->ResetFocus();
    }
}

void OSWindow::OnResize(std::int32_t width, std::int32_t height)
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        mClientWidth = width;
        mClientHeight = height;
    }
    if (!mRootWindow) {
        return;
    }
    LRootWindow* root = ConstCastRawPointer(mRootWindow);
    // The root window's stored rectangle first: the layout reads it.
    const Win::Rect client = mWindow->GetClientRect();
    root->SetClientRect(RectT<std::int32_t>(client.x, client.y, width, height));
    root->ResizeRootControl({width, height});
    root->SetRepaintAll();
    PointT<std::int32_t> size(width, height);
    root->ConstrainClientSize(size);
    UpdateSizeLimits();
    if (mRenderContext) {
        mRenderContext->viewport = RectLong(0, 0, size.x, size.y);
    }
    InvalidateAll();
}

void OSWindow::UpdateSizeLimits()
{
    if (!mWindow || !mRootWindow || mWindow->GetKind() != Win::WindowKind::TopLevel) {
        return;
    }
    // The sizes the root control makes of the smallest and the largest
    // client areas are its limits; the largest unchanged means no maximum.
    constexpr std::int32_t kLargest = 32767;
    LRootWindow* root = ConstCastRawPointer(mRootWindow);
    PointT<std::int32_t> minimum(1, 1);
    PointT<std::int32_t> maximum(kLargest, kLargest);
    root->ConstrainClientSize(minimum);
    root->ConstrainClientSize(maximum);
    mWindow->SetClientSizeLimits({minimum.x, minimum.y},
                                 {maximum.x < kLargest ? maximum.x : 0, maximum.y < kLargest ? maximum.y : 0});
}

void OSWindow::OnMove()
{
    if (!mRootWindow) {
        return;
    }
    LRootWindow* root = ConstCastRawPointer(mRootWindow);
    if (mOffScreen) {
        root->SetRepaintAll();
        mOffScreen = false;
    }
    // The virtual screen: the bounds of every display.
    const std::vector<Win::Rect> displays = mBackend.GetDisplays();
    if (!displays.empty()) {
        std::int64_t left = displays[0].x;
        std::int64_t top = displays[0].y;
        std::int64_t right = left + displays[0].width;
        std::int64_t bottom = top + displays[0].height;
        for (const Win::Rect& d : displays) {
            left = std::min<std::int64_t>(left, d.x);
            top = std::min<std::int64_t>(top, d.y);
            right = std::max<std::int64_t>(right, std::int64_t{d.x} + d.width);
            bottom = std::max<std::int64_t>(bottom, std::int64_t{d.y} + d.height);
        }
        const Win::Rect frame = mWindow->GetFrameRect();
        if (frame.x < left || frame.y < top || std::int64_t{frame.x} + frame.width > right ||
            std::int64_t{frame.y} + frame.height > bottom) {
            mOffScreen = true;
        }
    }
    root->SetClientRect(ToRect(mWindow->GetClientRect()));
    ReportMonitor();
}

void OSWindow::ReportMonitor()
{
    if (!mRootWindow || !mWindow) {
        return;
    }
    const Win::Rect frame = mWindow->GetFrameRect();
    // The display that holds most of the window.
    Win::Rect monitor;
    std::int64_t best = -1;
    for (const Win::Rect& d : mBackend.GetDisplays()) {
        const std::int64_t width =
            std::min<std::int64_t>(std::int64_t{d.x} + d.width, std::int64_t{frame.x} + frame.width) -
            std::max(d.x, frame.x);
        const std::int64_t height =
            std::min<std::int64_t>(std::int64_t{d.y} + d.height, std::int64_t{frame.y} + frame.height) -
            std::max(d.y, frame.y);
        const std::int64_t area = width > 0 && height > 0 ? width * height : 0;
        if (area > best) {
            best = area;
            monitor = d;
        }
    }
    ConstCastRawPointer(mRootWindow)->UpdateMonitorRect(ToRect(frame), ToRect(monitor));
}

void OSWindow::OnClose()
{
    if (!mRootWindow) {
        return;
    }
    if (IsFirstRootWindow()) {
        LNotificationCenterManager::GetDefaultNotificationCenter()->PostNotification(LFrameworkApp::kExitCommand);
        return;
    }
    // A window under a modal window (a question it asks while it closes,
    // say) closes once that one has ended.
    if (!mEnabled) {
        ActivateModalChild();
        return;
    }
    ConstCastRawPointer(mRootWindow)->Close();
}

void OSWindow::OnDrop(const Win::Event& event)
{
    if (!mRootWindow || !mWindow->AcceptsDrops() || event.paths.empty()) {
        return;
    }
    // A drop with an empty name or a name holding a control character (a
    // line break, an escape) is refused whole: no control is offered it. A
    // name that is not UTF-8 cannot be held whole by the framework's text:
    // where a control would take the drop (asked with U+FFFD in place of
    // those bytes), the drop is refused in an error box that names the file.
    // Each path is taken whole, however long.
    WStringArray files;
    const std::string* undecodable = nullptr;
    for (const std::string& path : event.paths) {
        const bool control = std::any_of(path.begin(), path.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u < 0x20 || u == 0x7F;
        });
        if (path.empty() || control) {
            return;
        }
        if (!undecodable && !IsUtf8(path)) {
            undecodable = &path;
        }
        files.Add(FromUtf8(path));
    }
    LRootWindow* root = ConstCastRawPointer(mRootWindow);
    root->SetDroppedFiles(files);
    if (root->DragOverAt(PointLong(event.x, event.y))) {
        if (!undecodable) {
            root->DropFiles();
        } else if (IApplicationServices* application = ApplicationServices::Get()) {
            application->ShowMessageBox(
                FromUtf8("The file \"" + EscapeForDisplay(*undecodable) +
                         "\" cannot be used: its path is not UTF-8 text (the bytes shown as \\xHH). Rename it and "
                         "drop it again."),
                WString(u"Dropped Files"), LFrameworkApp::kIconError);
        }
    }
    if (mRootWindow) {
        root->EndDrag();
    }
}

void OSWindow::OnDisplayChanged()
{
    if (!mRootWindow || !mWindow) {
        return;
    }
    LRootWindow* root = ConstCastRawPointer(mRootWindow);
    root->RefreshClientArea();
    const auto dpi = static_cast<std::uint32_t>(std::max(mWindow->GetDpiX(), 1));
    if (mDpi != 0 && dpi != mDpi) {
        root->OnDpiChanged(dpi, dpi);
    }
    mDpi = dpi;
    ReportMonitor();
}

void OSWindow::TakeGrab()
{
    if (!mGrabbed) {
        mWindow->CaptureMouse(true);
        mGrabbed = true;
    }
}

void OSWindow::ReleaseGrab()
{
    if (mGrabbed && mWindow) {
        mWindow->CaptureMouse(false);
    }
    mGrabbed = false;
}

bool OSWindow::IsFirstRootWindow() const
{
    const LFrameworkApp* application = LFrameworkApp::GetApplication();
    return mRootWindow && application && application->GetRootWindowAt(0).Get() == mRootWindow.Get();
}

void OSWindow::ReleaseCapture()
{
    ReleaseGrab();
    mPressCount = 0;
    mCaptureHeld = false;
    if (mRootWindow) {
        ConstCastRawPointer(mRootWindow)->OnCaptureLost();
    }
}

bool OSWindow::IsOverNonClient(const PointT<std::int32_t>& screen) const
{
    const Win::Rect client = mWindow->GetClientRect();
    const Win::Rect frame = mWindow->GetFrameRect();
    return frame.Contains(screen.x, screen.y) && !client.Contains(screen.x, screen.y);
}

void OSWindow::RequestPaint(const RectT<std::int32_t>& rect)
{
    bool wake = false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (mUpdateValid) {
            const std::int64_t left = std::min(mUpdate.x, rect.x);
            const std::int64_t top = std::min(mUpdate.y, rect.y);
            const std::int64_t right =
                std::max(std::int64_t{mUpdate.x} + mUpdate.width, std::int64_t{rect.x} + rect.width);
            const std::int64_t bottom =
                std::max(std::int64_t{mUpdate.y} + mUpdate.height, std::int64_t{rect.y} + rect.height);
            mUpdate =
                RectT<std::int32_t>(static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                                    static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top));
        } else {
            mUpdate = rect;
            mUpdateValid = true;
        }
        wake = !mPaintPending;
        mPaintPending = true;
    }
    // The loop paints when its wait ends.
    if (wake) {
        mBackend.Wake();
    }
}

void OSWindow::PaintIfNeeded()
{
    bool pending = false;
    {
        std::lock_guard<std::mutex> lock(mLock);
        pending = mPaintPending;
    }
    if (pending) {
        Paint();
    }
}

void OSWindow::Paint()
{
    if (!mRootWindow || !mRenderer || !mRenderContext || !mWindow) {
        std::lock_guard<std::mutex> lock(mLock);
        mUpdateValid = false;
        mPaintPending = false;
        return;
    }
    const RCPtr<OSWindow> self(this);
    LRootWindow* root = ConstCastRawPointer(mRootWindow);
    // The root window's region first: taking it may invalidate the whole
    // window, which belongs to this paint.
    const RectList taken = root->TakeInvalidRegion();
    RectT<std::int32_t> update;
    bool hasUpdate = false;
    std::int32_t width = 0;
    std::int32_t height = 0;
    {
        std::lock_guard<std::mutex> lock(mLock);
        update = mUpdate;
        hasUpdate = mUpdateValid;
        mUpdateValid = false;
        mPaintPending = false;
        width = mClientWidth;
        height = mClientHeight;
    }
    const RCPtr<LRenderContextInfo> context = mRenderContext;
    context->invalidRegion.Clear();
    context->invalidRegion.Append(taken);
    if (hasUpdate) {
        RectList::Rect r;
        r.left = std::max(update.x, 0);
        r.top = std::max(update.y, 0);
        r.right = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{update.x} + update.width, width));
        r.bottom = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{update.y} + update.height, height));
        if (!r.IsEmpty()) {
            context->invalidRegion.AddRect(r);
        }
    }
    if (context->invalidRegion.IsEmpty()) {
        return;
    }
    context->hdc = mWindow.get();
    bool whole = false;
    if (context->invalidRegion.GetCount() == 1) {
        const RectList::Rect& r = *context->invalidRegion.begin();
        const RectLong& viewport = context->viewport;
        whole = r.left == viewport.x && r.top == viewport.y && std::int64_t{r.right} - r.left == viewport.width &&
                std::int64_t{r.bottom} - r.top == viewport.height;
    }
    // A whole-window paint redraws everything; otherwise only the root
    // window's region is redrawn and the rest of the update is presented
    // from the kept frame.
    const RCPtr<LRenderer> renderer = ConstCastRCPtr(mRenderer);
    renderer->RenderFrame(context, [&] { root->Paint(whole ? context->invalidRegion : taken); });
    if (mWindow) {
        mWindow->Present();
    }
}

ZEKRESULT OSWindow::SetTitle(const WString& title)
{
    if (!mWindow) {
        return E_FAIL;
    }
    mWindow->SetTitle(
        Win::Utf8FromUtf16(std::u16string_view(title.GetString(), static_cast<std::size_t>(title.GetLength()))));
    return S_OK;
}

ZEKRESULT OSWindow::InvalidateAll()
{
    std::int32_t width = 0;
    std::int32_t height = 0;
    {
        std::lock_guard<std::mutex> lock(mLock);
        width = mClientWidth;
        height = mClientHeight;
    }
    RequestPaint(RectT<std::int32_t>(0, 0, width, height));
    return S_OK;
}

ZEKRESULT OSWindow::InvalidateRect(const RectT<std::int32_t>& rect)
{
    RequestPaint(rect);
    return S_OK;
}

ZEKRESULT OSWindow::GetClientRect(RectT<std::int32_t>& out) const
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mClientWidth < 0 || mClientHeight < 0) {
        return S_OK;
    }
    out = RectT<std::int32_t>(0, 0, mClientWidth, mClientHeight);
    return S_OK;
}

PointT<std::int32_t> OSWindow::ScreenToClient(const PointT<std::int32_t>& point) const
{
    if (!mWindow) {
        return point;
    }
    const Win::Rect client = mWindow->GetClientRect();
    return {point.x - client.x, point.y - client.y};
}

PointT<std::int32_t> OSWindow::ClientToScreen(const PointT<std::int32_t>& point) const
{
    if (!mWindow) {
        return point;
    }
    const Win::Rect client = mWindow->GetClientRect();
    return {point.x + client.x, point.y + client.y};
}

ZEKRESULT OSWindow::SetClientRect(const RectT<std::int32_t>& rect)
{
    if (!mWindow) {
        return E_FAIL;
    }
    mWindow->SetClientRect({rect.x, rect.y, rect.width, rect.height});
    return S_OK;
}

ZEKRESULT OSWindow::SetClientSize(std::int32_t width, std::int32_t height)
{
    if (!mWindow) {
        return E_FAIL;
    }
    mWindow->SetClientSize(width, height);
    return S_OK;
}

bool OSWindow::ShowWindow(std::int32_t command)
{
    if (!mWindow) {
        return false;
    }
    const bool wasVisible = mWindow->IsVisible();
    if (command == kShowRestore) {
        mWindow->Restore();
        return wasVisible;
    }
    const bool show = command != kShowHide;
    if (show == wasVisible) {
        return wasVisible;
    }
    // Without a window manager a window that appears takes the keyboard
    // focus; a popup or tool tip gives it back to its owner at once, so that
    // the owner keeps its focus and its pointer capture.
    const bool popup = mWindow->GetKind() != Win::WindowKind::TopLevel;
    const std::uint32_t focusBefore = mBackend.GetFocusWindow();
    if (show) {
        UpdateSizeLimits();
    }
    mWindow->Show(show);
    if (show && popup && focusBefore != 0 && focusBefore != mId) {
        if (OSWindow* before = Find(mBackend, focusBefore); before && before->mWindow) {
            before->mWindow->SetFocus();
        }
    }
    if (OSWindow* owner = GetOwner(); !show && mWindow->HasFocus() && owner) {
        owner->mWindow->SetFocus();
    }
    return wasVisible;
}

ZEKRESULT OSWindow::Redraw()
{
    if (!mWindow) {
        return E_FAIL;
    }
    InvalidateAll();
    Paint();
    return S_OK;
}

ZEKRESULT OSWindow::BringToTop()
{
    if (!mWindow) {
        return E_FAIL;
    }
    mWindow->Raise();
    return S_OK;
}

ZEKRESULT OSWindow::BringToTopKeepingFocus()
{
    if (!mWindow) {
        return E_FAIL;
    }
    mWindow->RaiseKeepingFocus();
    return S_OK;
}

ZEKRESULT OSWindow::SetTopMost(bool topMost)
{
    if (!mWindow) {
        return E_FAIL;
    }
    mWindow->SetTopMost(topMost);
    return S_OK;
}

bool OSWindow::IsShown() const
{
    return mWindow && mWindow->IsVisible();
}

ZEKRESULT OSWindow::EndModal(std::int32_t result)
{
    if (!mWindow) {
        return E_FAIL;
    }
    if (mModal) {
        mModalResult = result;
        mModalContinue = false;
        mModal = false;
        return S_OK;
    }
    Destroy();
    return S_OK;
}

std::int32_t OSWindow::RunModal()
{
    if (!mWindow) {
        return -1;
    }
    const RCPtr<OSWindow> self(this);
    mModal = true;
    mModalContinue = true;
    mModalResult = 0;
    // Held: the owner may be destroyed while the loop runs.
    const RCPtr<OSWindow> owner(GetOwner());
    const bool ownerWasEnabled = owner && owner->mEnabled;
    if (ownerWasEnabled) {
        owner->mEnabled = false;
    }
    // The pointer belongs to this window now: a press of the owner's in
    // progress (the click that opened this window is still being handled)
    // ends here. Its pointer grab would send this window's clicks to the
    // disabled owner until the focus moved.
    if (owner && owner->mCaptureHeld) {
        owner->ReleaseCapture();
    }
    mEnabled = true;
    if (!mWindow->IsVisible()) {
        ShowWindow(kShowNormal);
    }
    const bool quit = !RunNestedLoop([this] {
        // An exit accepted meanwhile ends the run: no idle pass would carry
        // out an end requested from now on.
        const LFrameworkApp* application = LFrameworkApp::GetApplication();
        return mModalContinue && mWindow && !(application && application->IsExiting());
    });
    // Ended by EndModal, not by the window going (with its owner), the exit
    // or the quit request.
    const bool ended = !mModalContinue;
    mModal = false;
    mModalContinue = false;
    if (ownerWasEnabled) {
        owner->mEnabled = true;
    }
    if (quit || !ended) {
        // The window stays, if it is still there.
        return -1;
    }
    // The owner comes back to the front, and takes the focus the window had.
    if (owner && owner->mWindow) {
        owner->mWindow->Raise();
        if (mWindow && mWindow->HasFocus()) {
            owner->mWindow->SetFocus();
        }
    }
    Destroy();
    return mModalResult;
}

namespace {

// A member given back the value it had, when the scope ends.
template <class T>
struct RestoredAtEnd {
    T& value;
    const T before;
    explicit RestoredAtEnd(T& member) : value(member), before(member) {}
    RestoredAtEnd(const RestoredAtEnd&) = delete;
    RestoredAtEnd& operator=(const RestoredAtEnd&) = delete;
    ~RestoredAtEnd() { value = before; }
};

} // namespace

ZEKRESULT OSWindow::RunModalUntil(const std::function<bool()>& done, int otherProcess)
{
    if (!mWindow) {
        return E_ABORT;
    }
    const RCPtr<OSWindow> self(this);
    // The pointer belongs to the other window meanwhile: a press in
    // progress ends here.
    if (mCaptureHeld) {
        ReleaseCapture();
    }
    // Enabled again, and the other process forgotten, however the loop ends.
    const RestoredAtEnd<bool> disabled(mEnabled);
    const RestoredAtEnd<int> other(mModalProcess);
    mEnabled = false;
    mModalProcess = otherProcess;
    // The other program's window is tied to this one once it shows.
    bool tied = otherProcess == 0;
    bool finished = false;
    const bool quit = !RunNestedLoop([&] {
        // An exit accepted meanwhile ends the wait whatever the other
        // program did.
        const LFrameworkApp* application = LFrameworkApp::GetApplication();
        if (!mWindow || (application && application->IsExiting())) {
            return false;
        }
        finished = done();
        if (!finished && !tied) {
            tied = mWindow->KeepProcessWindowsAbove(otherProcess, false);
        }
        return !finished;
    });
    if (!finished || quit) {
        return E_ABORT;
    }
    // Input that came up to the end is dropped with the rest, not handled
    // once the window hears input again.
    bool quitNow = false;
    DispatchEvents(mBackend, 0, quitNow);
    if (quitNow) {
        mBackend.PostQuit();
    }
    return S_OK;
}

bool OSWindow::RunNestedLoop(const std::function<bool()>& keepGoing)
{
    MessageLoop loop(mBackend);
    while (keepGoing()) {
        if (!loop.RunOnce()) {
            // The quit request stays for the loop outside.
            mBackend.PostQuit();
            return false;
        }
    }
    return true;
}

bool OSWindow::IsActive() const
{
    if (!mWindow) {
        return false;
    }
    // The focus window of this application (0: none has it) is this one, or,
    // for the first root window only, its owner, which for the main window
    // is none: the main window stays active while another program has the
    // focus.
    const std::uint32_t active = mBackend.GetFocusWindow();
    return active == mId || (active == mOwnerId && IsFirstRootWindow());
}

bool OSWindow::HasFocus() const
{
    return mWindow && mWindow->HasFocus();
}

ZEKRESULT OSWindow::SetFocus()
{
    if (!mWindow) {
        return E_FAIL;
    }
    mWindow->SetFocus();
    return S_OK;
}

static_assert(std::is_same_v<IWindowOSServices::CursorHandle, Win::CursorHandle>,
              "cursor handles pass from the root window to the window layer unchanged");

IWindowOSServices::CursorHandle OSWindow::SetCursor(CursorHandle cursor)
{
    const CursorHandle previous = mCursor;
    if (cursor != mCursor && mWindow) {
        // The layer shows the arrow for 0 and for a value it did not make.
        mWindow->SetCursor(cursor);
        mCursor = cursor;
    }
    return previous;
}

PointT<std::int32_t> OSWindow::GetPointerPosition()
{
    if (mCaptureHeld || !mWindow) {
        return mPointer;
    }
    const Win::Point screen = mBackend.GetPointerPosition();
    mPointer = ScreenToClient({screen.x, screen.y});
    return mPointer;
}

std::uint32_t OSWindow::GetButtonState()
{
    if (mCaptureHeld || !mWindow) {
        return mButtons;
    }
    mButtons = mBackend.GetButtons();
    return mButtons;
}

IWindowOSServices::WindowHandle OSWindow::GetWindowHandle() const
{
    return mWindow ? mId : 0;
}

IWindowOSServices::WindowHandle OSWindow::GetParentWindowHandle() const
{
    return mWindow && GetOwner() ? mOwnerId : 0;
}

std::uint64_t OSWindow::GetSystemWindowId() const
{
    return mWindow ? mWindow->GetSystemId() : 0;
}

ZEKRESULT OSWindow::GetDpi(std::uint32_t& dpiX, std::uint32_t& dpiY) const
{
    if (!mWindow) {
        return E_FAIL;
    }
    const std::int32_t dpi = mWindow->GetDpiX();
    dpiX = dpiY = static_cast<std::uint32_t>(dpi > 0 ? dpi : 96);
    return S_OK;
}

} // namespace ZEK
