/*
 * Carries the updater's run from start-up to exit. RunApplicationStartup lets the framework start,
 * registers the main control's class and makes the update processor, which the main control later
 * fetches through GetUpdateProcessor. The way out goes back through that control: CanExit asks it,
 * and Shutdown waits for the engine before the framework releases anything. RequestExitOnSignal
 * and OnIdle share mExitOnSignal, which is atomic because the request may come from another
 * thread. The wait cursors form a stack that the main control fills and empties.
 */
#include "Panel/UI/Application.h"

#include "Panel/UI/ControlClasses.h"
#include "Panel/UI/MainControl.h"
#include "Panel/UI/MainControlChildren.h"
#include "Platform/Graphics/Surface.h"
#include "Platform/Graphics/Text.h"
#include "Platform/Resource.h"
#include "Platform/Window/Window.h"
#include "ZEKFramework/ControlBase/AppSkin.h"
#include "ZEKFramework/ControlBase/ApplicationDescriptor.h"
#include "ZEKFramework/ControlBase/CursorIds.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/FontDescriptor.h"
#include "ZEKFramework/Controls/StatusBar.h"
#include "ZEKFramework/Notification/NotificationCenter.h"

#include <iterator>
#include <string_view>

namespace {

// Whether id is the id constant itself: a copy shares its text.
bool IsIdConstant(const ZEK::WString& id, const ZEK::WString& constant)
{
    return id.GetBuffer().Get() == constant.GetBuffer().Get();
}

} // namespace

LApplication::LApplication(const ZEK::ConstRCPtr<ZEK::LControlFactory>& controlFactory,
                           const ZEK::ConstRCPtr<ZEK::LStringTable>& frameworkStrings, const std::string& commandLine)
    : LApplicationBase(controlFactory, frameworkStrings, commandLine)
{
}

LApplication::~LApplication()
{
    // Both are let go in the body, while the base and the other members are still whole; the
    // cursors go before the processor.
    mWaitCursors.clear();
    mUpdateProcessor = nullptr;
}

ZEK::IWindowOSServices::CursorHandle LApplication::GetCursor(const ZEK::WString& id) const
{
    namespace Win = ZEK::Platform::Window;
    using namespace ZEK::CursorId;
    if (IsIdConstant(id, kDropMove) || IsIdConstant(id, kDropCopy)) {
        // Without a window backend there is nothing to draw a cursor with, so 0, no cursor, is the
        // answer here too.
        Win::Backend* backend = FindWindowBackend();
        return backend ? backend->GetCursor(IsIdConstant(id, kDropMove) ? Win::Cursor::DropMove : Win::Cursor::DropCopy)
                       : 0;
    }
    // These ids are caught before the base is asked, so its own mapping never decides about them.
    // Each is compared by buffer address, so a string built separately with the same text passes
    // through to the base.
    for (const ZEK::WString* none : {&kSplitV, &kSplitH, &kRotate, &kMag, &kMagPlus, &kMagMinus}) {
        if (IsIdConstant(id, *none)) {
            return 0;
        }
    }
    return LApplicationBase::GetCursor(id);
}

std::unique_ptr<ZEK::Platform::Window::Backend> LApplication::CreateWindowBackend()
{
    ZEK::Platform::Window::DesktopIdentity identity;
    identity.className = ZEK_DESKTOP_ID;
    // The result is not looked at: a program without this resource still gets its window backend,
    // just with no icon data filled in here.
    ZEK::Platform::FindResource("GDIPLUS", "APPLICATION_ICON_PNG", identity.iconPng);
    return ZEK::Platform::Window::CreateDisplayBackend(identity);
}

ZEK::ConstRCPtr<ZEK::LStatusBar> LApplication::GetStatusBar() const
{
    // Each step passes a null on to the next: no root window, no root control or no child of that
    // name all end in the cast, which gives null for a null pointer as well as for a child of
    // another class.
    const ZEK::ConstRCPtr<ZEK::LRootWindow> root = GetFirstRootWindow();
    const ZEK::ConstRCPtr<ZEK::LControl> control = root ? root->GetRootControl() : nullptr;
    const ZEK::ConstRCPtr<ZEK::LControl> child = control ? control->GetChild(ZEK::WString(u"statusBar")) : nullptr;
    return ZEK::ConstRCPtr<ZEK::LStatusBar>(dynamic_cast<const ZEK::LStatusBar*>(child.Get()));
}

// The skin editor's list of the updater's classes names every class
// registered here.
static_assert(std::size(ZEK::Updater::kOwnControlClasses) == 1 &&
              std::u16string_view(ZEK::Updater::kOwnControlClasses[0]) == ZEK::LMainControl::kClassName &&
              std::u16string_view(ZEK::Updater::kMainControlClass) == ZEK::LMainControl::kClassName);

void LApplication::RegisterControlClasses(ZEK::LControlFactory& factory)
{
    // The required children set below are the same list that LMainControl::Initialize checks, so a
    // child added to that list is demanded in both places.
    factory.RegisterControlClass(ZEK::WString(ZEK::LMainControl::kClassName), &ZEK::LControl::Create<ZEK::LMainControl>,
                                 ZEK::WString(), &ZEK::ThrowControlKind<ZEK::LMainControl>);
    // The children it needs, which the start checks before the window is made.
    factory.SetRequiredChildren(ZEK::WString(ZEK::LMainControl::kClassName),
                                ZEK::Updater::kMainControlRequiredChildren);
}

ZEKRESULT LApplication::RunApplicationStartup()
{
    // The base goes first because the registration that follows adds to the factory it has filled
    // with its own classes.
    const ZEKRESULT started = LApplicationBase::RunApplicationStartup();
    if (FAILED(started)) {
        return started;
    }
    RegisterControlClasses(*ZEK::ConstCastRawPointer(GetControlFactory()));

    const ZEK::RCPtr<LUpdateProcessor> processor(new LUpdateProcessor());
    // The member is set before Initialize runs, so GetUpdateProcessor already answers during it.
    // It also stays set when Initialize fails, which lets Shutdown still find the engine and wait
    // for it.
    mUpdateProcessor = processor;
    const ZEKRESULT initialized = processor->Initialize(ZEK::WString(GetCommandLine().c_str()));
    if (FAILED(initialized)) {
        return initialized;
    }
    // Only on the way to the window: the windowed program starts with
    // downgrades allowed, whatever the command line said.
    processor->SetAlwaysUpdate(true);
    return 0;
}

bool LApplication::StartLoadingFonts(const ZEK::LControlFactory& factory)
{
    const ZEK::ConstRCPtr<ZEK::LApplicationDescriptor>& application = factory.GetApplicationDescriptor();
    if (!application) {
        return false;
    }
    // The skins' fonts are the ones the windows use; the description's own
    // default stands in only where the first skin names none.
    const ZEK::LApplicationDescriptor::AppSkinList& skins = application->GetAppSkins();
    // The count is tested before the first skin is read, since an empty list has no element 0.
    ZEK::ConstRCPtr<ZEK::LFontDescriptor> font = skins.GetCount() > 0 ? (*skins.GetAt(0))->GetFont() : nullptr;
    if (!font || font->family.IsEmpty()) {
        font = application->GetDefaultFont();
    }
    // The default font has to pass the same tests as the skin's: a missing font, an empty family
    // or a size below one point means there is nothing to load.
    if (!font || font->family.IsEmpty() || font->size < 1.0f) {
        return false;
    }
    // Points become pixels at 72 points to the inch: a 9 point font on a 96 dpi screen gives 9 *
    // 96 / 72 = 12 pixels.
    const float pixelSize = font->size * static_cast<float>(ZEK::Platform::Gdi::GetScreenDpiX()) / 72.0f;
    ZEK::Platform::Gdi::FontCollection::StartLoadingInstalled({font->family.ToNarrow().GetString()}, pixelSize);
    return true;
}

bool LApplication::CanExit()
{
    const ZEK::ConstRCPtr<ZEK::LRootWindow> root = GetFirstRootWindow();
    const ZEK::ConstRCPtr<ZEK::LControl> control = root ? root->GetRootControl() : nullptr;
    // The root control is held as const while LMainControl::CanExit is not a const method, hence
    // the cast back. A root control of another class has no say, and the exit is allowed.
    const auto* main = dynamic_cast<const ZEK::LMainControl*>(control.Get());
    return main ? const_cast<ZEK::LMainControl*>(main)->CanExit() : true;
}

ZEKRESULT LApplication::Shutdown()
{
    if (mUpdateProcessor) {
        if (const ZEK::RCPtr<LUpdateEngineInterface> engine = mUpdateProcessor->GetEngine()) {
            engine->WaitForUpdate(LUpdateEngineInterface::kLongestUploadMs);
        }
    }
    return LApplicationBase::Shutdown();
}

ZEKRESULT LApplication::OnCommandLine(const ZEK::WString&)
{
    // A later start brings the window to the front: back from the task bar
    // when it was minimized, on top and with the keyboard focus.
    if (ZEK::OSWindow* window = GetMainWindow()) {
        window->ShowWindow(ZEK::OSWindow::kShowRestore);
        window->BringToTop();
        window->SetFocus();
    }
    return 0;
}

void LApplication::RequestExitOnSignal()
{
    // The flag is set before the wake. The other way round, the UI thread could wake, find the
    // flag still false in OnIdle and go back to sleep with the request unseen.
    mExitOnSignal.store(true);
    if (ZEK::Platform::Window::Backend* backend = FindWindowBackend()) {
        backend->Wake();
    }
}

bool LApplication::OnIdle(bool firstPass)
{
    // While CanExit refuses, the flag stays set and each later idle pass asks again. It is cleared
    // before the command is posted, so one request does not post a second command on the next
    // pass.
    if (mExitOnSignal.load() && CanExit()) {
        mExitOnSignal.store(false);
        if (const ZEK::RCPtr<ZEK::LNotificationCenter> center =
                ZEK::LNotificationCenterManager::GetDefaultNotificationCenter()) {
            center->PostNotification(kExitCommand);
        }
    }
    return LApplicationBase::OnIdle(firstPass);
}

void LApplication::BeginWaitCursor(const ZEK::WString& statusText)
{
    mWaitCursors.push_back(std::make_unique<ZEK::WaitCursor>(statusText));
}

void LApplication::EndWaitCursor()
{
    // An end without a matching begin is ignored; otherwise the newest cursor goes first, so
    // nested waits unwind in order.
    if (!mWaitCursors.empty()) {
        mWaitCursors.pop_back();
    }
}

void LApplication::SetStatusText(const ZEK::WString& text, bool now)
{
    // The base is named explicitly because an unqualified call would come back to this override
    // without end.
    LApplicationBase::SetStatusText(text, now);
}
