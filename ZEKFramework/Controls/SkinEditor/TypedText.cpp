#include "ZEKFramework/Controls/SkinEditor/TypedText.h"

#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/SkinEditor/EditorText.h"
#include "ZEKFramework/Controls/TextRefusal.h"
#include "ZEKFramework/System/FileDialog.h"

namespace ZEK::SkinEditor {

RCPtr<LTextBox> FindUntakenText(const LControl& editor)
{
    const ConstRCPtr<LRootWindow> window = editor.GetRootWindow();
    if (!window) {
        return nullptr;
    }
    // A window in the background keeps its field as the saved one.
    const ConstRCPtr<LControl>& focus =
        window->GetFocusControl() ? window->GetFocusControl() : window->GetSavedFocusControl();
    const RCPtr<LTextBox> box = RCPtr<LTextBox>::Downcast(ConstCastRCPtr(focus));
    if (!box || box->GetRootWindow().Get() != window.Get() || box->GetText() == box->GetCommittedText()) {
        return nullptr;
    }
    return box;
}

bool TakeTypedText(const LControl& editor, const WString& caption)
{
    const RCPtr<LTextBox> box = FindUntakenText(editor);
    if (!box) {
        return true;
    }
    const WString typed = box->GetText();
    // The field's reason goes into the one box below, not a box of its own
    // before it.
    WString reason;
    {
        const TextRefusal::HeldReason held(reason);
        if (box->CanReleaseFocus()) {
            return true;
        }
    }
    const ConstRCPtr<LRootWindow> window = editor.GetRootWindow();
    IWindowOSServices* services = window ? ConstCastRawPointer(window->GetWindowServices()) : nullptr;
    if (services) {
        services->BringToTop();
    }
    if (LFrameworkApp* app = LFrameworkApp::GetApplication()) {
        const WString said =
            reason.IsEmpty()
                ? FormatEditorText(WString(u"The editor stays open: one of its fields holds \"%s\", which it does "
                                           u"not accept. Correct the text, or put back \"%s\", and close the editor "
                                           u"again."),
                                   {typed, box->GetCommittedText()})
                : reason + FormatEditorText(WString(u" The editor stays open: correct the text, or put back \"%s\", "
                                                    u"and close the editor again."),
                                            {box->GetCommittedText()});
        // The box belongs to the editor, whichever window had the keyboard
        // when the close was asked for: closed, it hands the keyboard back
        // to the editor, whose field then has it.
        const ScopedBoxOwner owner(window);
        app->MessageBox(said, caption, TextRefusal::kWarningIcon);
    }
    if (services && editor.GetRootWindow().Get() == window.Get()) {
        services->BringToTop();
    }
    return false;
}

} // namespace ZEK::SkinEditor
