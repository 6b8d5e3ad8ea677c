// A dialog of the editor skin run modally in a stand-in system window, the
// person answered for through the dialog's modal seam.
#pragma once

#include "Support/FakeWindowServices.h"
#include "ZEKFramework/ControlBase/Factory/ControlFactory.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/Dialog.h"

#include <cstdint>
#include <functional>

namespace ZEK::Testing {

// The top-level descriptor name of skin as the root control of a root window
// over a stand-in system window (a modal run needs one), cast to T; root
// keeps the window.
template <class T>
RCPtr<T> MakeModalDialog(const LControlFactory& factory, const ConstRCPtr<LAppSkin>& skin, const char16_t* name,
                         ConstRCPtr<LRootWindow>& root)
{
    const RCPtr<FakeWindowServices> services(new FakeWindowServices());
    root = LRootWindow::Create(ConstRCPtr<IWindowOSServices>(services.Get()));
    const ConstRCPtr<LControl> top = factory.CreateControlByName(WString(name), root, skin);
    if (top && root->GetRootControl().Get() != top.Get()) {
        ConstCastRawPointer(root)->SetRootControl(top);
    }
    return RCPtr<T>::Downcast(RCPtr<LControl>(ConstCastRCPtr(top)));
}

// DoModal with answer standing in for the person: it may fill the dialog and
// returns the button code it ends with. The seam is cleared afterwards.
inline std::int32_t RunModally(LDialog& dialog, const std::function<std::int32_t(LDialog&)>& answer)
{
    LDialog::SetModalAnswer(answer);
    const std::int32_t result = dialog.DoModal();
    LDialog::SetModalAnswer(nullptr);
    return result;
}

} // namespace ZEK::Testing
