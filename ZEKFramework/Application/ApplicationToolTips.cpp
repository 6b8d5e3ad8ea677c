// Tool tips in windows of their own: one tool-tip window at a time, owned by
// the window of the tip's owner, showing a copy of the tip made from the
// tip's description.
#include "ZEKFramework/Application/ApplicationBase.h"

#include "ZEKFramework/Application/ScreenRect.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"
#include "ZEKFramework/Renderer/Font.h"

namespace ZEK {

namespace Win = Platform::Window;

namespace {

// Puts a window's top control on the window's client area at rect (screen
// coordinates): a top control's position counts from the screen's origin.
void FillWindow(LControl& control, const RectLong& rect)
{
    const std::int32_t origin[2] = {rect.x, rect.y};
    const std::int32_t size[2] = {rect.width, rect.height};
    LayoutAxisPosition positions[2];
    LayoutAxisValue sizes[2];
    for (std::int32_t axis = 0; axis < 2; ++axis) {
        LayoutAxisLimit minimum;
        LayoutAxisLimit maximum;
        if (control.GetPlacement(axis, positions[axis], sizes[axis]) != S_OK ||
            control.GetMinMaxSize(axis, minimum, maximum) != S_OK) {
            return;
        }
        positions[axis].anchor = 0.0f;
        positions[axis].referenceKind = kLayoutReferenceParent;
        positions[axis].referenceName = WString();
        positions[axis].relOffset = 0.0f;
        positions[axis].absOffset = origin[axis];
        sizes[axis].referenceKind = kLayoutReferenceSelf;
        sizes[axis].referenceName = WString();
        sizes[axis].relOffset = 0.0f;
        sizes[axis].absOffset = size[axis];
        // The tip measured its size already: no limit of the description's
        // may cut it again.
        minimum = LayoutAxisLimit();
        maximum = LayoutAxisLimit();
        control.SetMinMaxSize(axis, minimum, maximum);
    }
    control.SetPlacements(positions[0], sizes[0], positions[1], sizes[1]);
    control.UpdateLayout();
}

} // namespace

ZEKRESULT LApplicationBaseCore::GetToolTipArea(const PointLong& screenPoint, RectLong& area) const
{
    const Win::Backend* backend = FindWindowBackend();
    if (!backend) {
        return E_FAIL;
    }
    // The work area where the point lies in it; else the display under the
    // point (a second display has no panels the desktop tells of).
    const Win::Rect work = backend->GetWorkArea();
    if (work.Contains(screenPoint.x, screenPoint.y)) {
        area = ToRectLong(work);
        return S_OK;
    }
    for (const Win::Rect& display : backend->GetDisplays()) {
        if (display.Contains(screenPoint.x, screenPoint.y)) {
            area = ToRectLong(display);
            return S_OK;
        }
    }
    if (work.width <= 0 || work.height <= 0) {
        return E_FAIL;
    }
    area = ToRectLong(work);
    return S_OK;
}

bool LApplicationBaseCore::ShowToolTipWindow(const ConstRCPtr<LRootWindow>& rootWindow,
                                             const ConstRCPtr<LControl>& toolTip, const RectLong& rect)
{
    CloseToolTipWindow();
    OSWindow* owner =
        rootWindow ? dynamic_cast<OSWindow*>(ConstCastRawPointer(rootWindow->GetWindowServices())) : nullptr;
    const ConstRCPtr<LControlFactory>& factory = GetControlFactory();
    const ConstRCPtr<LControlDescriptor> descriptor = toolTip ? toolTip->GetDescriptor() : nullptr;
    if (!owner || !factory || !descriptor || rect.width <= 0 || rect.height <= 0) {
        return false;
    }
    Win::WindowParams params;
    params.kind = Win::WindowKind::ToolTip;
    params.resizable = false;
    params.client = {rect.x, rect.y, rect.width, rect.height};
    const RCPtr<OSWindow> window = MakeWindow(params, owner);
    if (!window) {
        return false;
    }
    if (FAILED(window->AttachRenderer(rootWindow->GetRenderer()))) {
        window->Destroy();
        return false;
    }
    const ConstRCPtr<LRootWindow> root = window->GetRootWindow();
    const ConstRCPtr<LControl> copy = factory->CreateRootControl(descriptor, root);
    if (!copy) {
        window->Destroy();
        return false;
    }
    if (root->GetRootControl() != copy) {
        ConstCastRawPointer(root)->SetRootControl(copy);
    }
    LControl& shown = *ConstCastRawPointer(copy);
    // A tip need not be clipped inside its owner's window, but the top
    // control of a window paints only in the window's clipped pass. The
    // layout is the control's own copy of its description's.
    if (const ConstRCPtr<LLayoutDescriptor>& layout = shown.GetLayout()) {
        ConstCastRawPointer(layout)->clip = true;
    }
    // The tip's font is the one it inherits in its owner's window, which
    // its size was measured with; the copy has no parent to inherit from.
    if (const ConstRCPtr<LFont>& font = toolTip->GetFont()) {
        const double scale = shown.GetScaleFactor();
        shown.SetFont(font->GetFamily(), static_cast<float>(font->GetSize() / (scale > 0 ? scale : 1.0)),
                      font->GetStyle(), false);
    }
    shown.SetTextIfChanged(toolTip->GetText());
    FillWindow(shown, rect);
    // The copy's description resized the window as it was made (to its own
    // width, or its maximum), which the window has not heard back yet: it is
    // given the measured size again before it shows.
    window->SetClientRect(RectT<std::int32_t>(rect.x, rect.y, rect.width, rect.height));
    shown.SetVisible(true);
    mToolTipWindow = window;
    mToolTipShown = toolTip;
    window->Show(true);
    // In front of the windows a window manager stacks, which a window shown
    // earlier may have been put above.
    window->BringToTopKeepingFocus();
    window->Redraw();
    return true;
}

void LApplicationBaseCore::HideToolTipWindow(const ConstRCPtr<LControl>& toolTip)
{
    if (toolTip && toolTip.Get() == mToolTipShown.Get()) {
        CloseToolTipWindow();
    }
}

void LApplicationBaseCore::CloseToolTipWindow()
{
    const RCPtr<OSWindow> window = std::move(mToolTipWindow);
    mToolTipWindow = nullptr;
    mToolTipShown = nullptr;
    if (window) {
        window->Destroy();
    }
}

bool LApplicationBaseCore::OnIdle(bool firstPass)
{
    const bool more = LFrameworkApp::OnIdle(firstPass);
    // A tip whose owner left its window (removed with its tree) is not
    // hidden by it: its window goes here.
    if (mToolTipShown && !mToolTipShown->GetRootWindow()) {
        CloseToolTipWindow();
    }
    return more;
}

} // namespace ZEK
