// Text typed into an editor's field and not taken yet (no Return, no Tab, no
// click elsewhere) when the editor closes: the field takes it as Return
// would before the editor decides whether it may close, so that closing
// never drops an edit without a word. A text the field refuses keeps the
// editor open, and the person is told why.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/Controls/TextBox.h"
#include "ZEKFramework/Utilities/Storage/String.h"

namespace ZEK::SkinEditor {

// The text box of editor's window that has the keyboard (or had it last,
// while the window is in the background) when it holds text it has not
// taken yet; null otherwise.
RCPtr<LTextBox> FindUntakenText(const LControl& editor);

// Has the field FindUntakenText finds take its text, as Return would: true
// when there was none or the field took it. False when the field refuses
// it: the text stays as typed, editor's window comes to the front and one
// box with caption, over that window, says why the field refused it (its
// own reason, when it gives one) and that the editor stays open; closed, it
// leaves the keyboard in that field.
bool TakeTypedText(const LControl& editor, const WString& caption);

} // namespace ZEK::SkinEditor
