// The cursor ids: controls and windows name the pointer they want by one of
// these texts, never by a window-layer handle; the application turns an id
// into a cursor (ApplicationCursors.h) and the root window shows it.
//
// The constants are built by static initialisers: callers pass them as they
// are, but no other static initialiser may read them.
#pragma once

#include "ZEKFramework/Utilities/Storage/String.h"

namespace ZEK::CursorId {

extern const WString kAppStarting; // "UI_CURSOR_APP_STARTING": arrow with the busy sign
extern const WString kArrow;       // "UI_CURSOR_ARROW"
extern const WString kCross;       // "UI_CURSOR_CROSS": cross hair
extern const WString kDropCopy;    // "UI_CURSOR_DROP_COPY"
extern const WString kDropMove;    // "UI_CURSOR_DROP_MOVE"
extern const WString kHand;        // "UI_CURSOR_HAND"
extern const WString kHelp;        // "UI_CURSOR_HELP": arrow with question mark
extern const WString kIBeam;       // "UI_CURSOR_IBEAM": text I-beam
extern const WString kMag;         // "UI_CURSOR_MAG": magnifier
extern const WString kMagMinus;    // "UI_CURSOR_MAG_MINUS"
extern const WString kMagPlus;     // "UI_CURSOR_MAG_PLUS"
extern const WString kNoDrop;      // "UI_CURSOR_NO_DROP"
extern const WString kRotate;      // "UI_CURSOR_ROTATE"
extern const WString kSizeAll;     // "UI_CURSOR_SIZE_ALL": four-way sizing
extern const WString kSizeNESW;    // "UI_CURSOR_SIZE_NESW"
extern const WString kSizeNS;      // "UI_CURSOR_SIZE_NS"
extern const WString kSizeNWSE;    // "UI_CURSOR_SIZE_NWSE"
extern const WString kSizeWE;      // "UI_CURSOR_SIZE_WE"
extern const WString kSplitH;      // "UI_CURSOR_SPLIT_H": horizontal splitter
extern const WString kSplitV;      // "UI_CURSOR_SPLIT_V": vertical splitter
extern const WString kUpArrow;     // "UI_CURSOR_UP_ARROW"
extern const WString kWait;        // "UI_CURSOR_WAIT": hourglass
// What a control without a cursor of its own and a root window given none
// fall back to: the arrow's text, in an object of its own.
extern const WString kDefault;

} // namespace ZEK::CursorId
