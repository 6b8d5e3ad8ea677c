// What the application's window needs of the edited description, said where
// the editor is about to lose it: the Remove questions for a top-level
// control and for a child control say when the control is one the window
// needs, and the export asks before it writes a description the application
// cannot start from. The needs are those the running application checks: the
// control its main window is made from (GetMainControlName), the size a
// window can have, and the children a control class needs (the control
// factory's rules, which the application registers from its own list).
#pragma once

#include "ZEKFramework/ControlBase/ControlDescriptor.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {
class LAppSkin;
class LControlFactory;
} // namespace ZEK

namespace ZEK::SkinEditor {

// What removing the top-level control name from skin would cost, in a
// sentence for the Remove question: that the main window is made from it,
// when it is the application's main control and no other top-level control
// of skin has that name; for the first skin (the one a start falls back to)
// that nothing starts from the export then, for another that the skin can no
// longer be loaded or started with. Empty otherwise.
WString DescribeNeedOfTopLevelControl(const LAppSkin& skin, const WString& name);

// What removing the sub-control at index of parent would cost, in a sentence
// for the Remove question: that parent's class needs a child of its name and
// class, when no other child of parent would be it then. Empty otherwise.
WString DescribeNeedOfChild(const LControlDescriptor& parent, std::uint32_t index);

// The question to ask before an export writes the factory's description to
// path, when a program could not start from it: a first skin without the main
// control, a skin (the editor's own left out) whose main control has a size
// no window has, or a control without a child its class needs. Empty when it
// can start.
WString DescribeUnstartableExport(const LControlFactory& factory, const WString& path);

} // namespace ZEK::SkinEditor
