/*
 * Defines the cursor id texts as constants shared by the whole program. The header must stay
 * included: its extern declarations give these const objects external linkage, which they would
 * otherwise lack at namespace scope.
 */
#include "ZEKFramework/ControlBase/CursorIds.h"

namespace ZEK::CursorId {

const WString kAppStarting(u"UI_CURSOR_APP_STARTING");
const WString kArrow(u"UI_CURSOR_ARROW");
const WString kCross(u"UI_CURSOR_CROSS");
const WString kDropCopy(u"UI_CURSOR_DROP_COPY");
const WString kDropMove(u"UI_CURSOR_DROP_MOVE");
const WString kHand(u"UI_CURSOR_HAND");
const WString kHelp(u"UI_CURSOR_HELP");
const WString kIBeam(u"UI_CURSOR_IBEAM");
const WString kMag(u"UI_CURSOR_MAG");
const WString kMagMinus(u"UI_CURSOR_MAG_MINUS");
const WString kMagPlus(u"UI_CURSOR_MAG_PLUS");
const WString kNoDrop(u"UI_CURSOR_NO_DROP");
const WString kRotate(u"UI_CURSOR_ROTATE");
const WString kSizeAll(u"UI_CURSOR_SIZE_ALL");
const WString kSizeNESW(u"UI_CURSOR_SIZE_NESW");
const WString kSizeNS(u"UI_CURSOR_SIZE_NS");
const WString kSizeNWSE(u"UI_CURSOR_SIZE_NWSE");
const WString kSizeWE(u"UI_CURSOR_SIZE_WE");
const WString kSplitH(u"UI_CURSOR_SPLIT_H");
const WString kSplitV(u"UI_CURSOR_SPLIT_V");
const WString kUpArrow(u"UI_CURSOR_UP_ARROW");
const WString kWait(u"UI_CURSOR_WAIT");
// Repeats the arrow's literal instead of copying kArrow, so a change to that text has to be made
// in both places.
const WString kDefault(u"UI_CURSOR_ARROW");

} // namespace ZEK::CursorId
