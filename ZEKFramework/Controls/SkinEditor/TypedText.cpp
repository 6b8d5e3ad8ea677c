#include "ZEKFramework/Controls/SkinEditor/TypedText.h"

#include "ZEKFramework/Application/FrameworkApp.h"
#include "ZEKFramework/ControlBase/RootWindow.h"
#include "ZEKFramework/Controls/SkinEditor/EditorText.h"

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
    if (box->CanReleaseFocus()) {
        return true;
    }
    if (const ConstRCPtr<LRootWindow> window = editor.GetRootWindow(); window && window->GetWindowServices()) {
        ConstCastRawPointer(window->GetWindowServices())->BringToTop();
    }
    if (LFrameworkApp* app = LFrameworkApp::GetApplication()) {
        app->MessageBox(FormatEditorText(WString(u"The editor stays open: one of its fields holds \"%s\", which it "
                                                 u"does not accept. Correct the text, or put back \"%s\", and "
                                                 u"close the editor again."),
                                         {typed, box->GetCommittedText()}),
                        caption, 0);
    }
    return false;
}

} // namespace ZEK::SkinEditor
