/*
 * Checks the texts of the cursor id constants and the shape each tested id is mapped to. The
 * mapping is looked at from two sides: the shape returned directly for an id, and the shape the
 * headless backend reports for the handle made from the same id. Both have to agree with one
 * table, so a change to the mapping must show up in the created cursor as well. Ids without a
 * mapping fall back to the arrow.
 */
#include "ZEKFramework/Application/ApplicationCursors.h"

#include "Platform/Window/HeadlessBackend.h"
#include "Support/Narrow.h"
#include "ZEKFramework/ControlBase/CursorIds.h"

#include <gtest/gtest.h>

#include <set>

namespace ZEK {
namespace {

namespace Win = Platform::Window;
using Testing::Narrow;

TEST(CursorIds, EachConstantHoldsItsIdAndTheDefaultIsTheArrowsTextInAnObjectOfItsOwn)
{
    const struct {
        // A reference, so a row reads the constant itself and the comparison runs against the
        // object other code uses, not against a copy made for the table.
        const WString& id;
        const char* text;
    } cases[] = {
        {CursorId::kAppStarting, "UI_CURSOR_APP_STARTING"},
        {CursorId::kArrow, "UI_CURSOR_ARROW"},
        {CursorId::kCross, "UI_CURSOR_CROSS"},
        {CursorId::kDropCopy, "UI_CURSOR_DROP_COPY"},
        {CursorId::kDropMove, "UI_CURSOR_DROP_MOVE"},
        {CursorId::kHand, "UI_CURSOR_HAND"},
        {CursorId::kHelp, "UI_CURSOR_HELP"},
        {CursorId::kIBeam, "UI_CURSOR_IBEAM"},
        {CursorId::kMag, "UI_CURSOR_MAG"},
        {CursorId::kMagMinus, "UI_CURSOR_MAG_MINUS"},
        {CursorId::kMagPlus, "UI_CURSOR_MAG_PLUS"},
        {CursorId::kNoDrop, "UI_CURSOR_NO_DROP"},
        {CursorId::kRotate, "UI_CURSOR_ROTATE"},
        {CursorId::kSizeAll, "UI_CURSOR_SIZE_ALL"},
        {CursorId::kSizeNESW, "UI_CURSOR_SIZE_NESW"},
        {CursorId::kSizeNS, "UI_CURSOR_SIZE_NS"},
        {CursorId::kSizeNWSE, "UI_CURSOR_SIZE_NWSE"},
        {CursorId::kSizeWE, "UI_CURSOR_SIZE_WE"},
        {CursorId::kSplitH, "UI_CURSOR_SPLIT_H"},
        {CursorId::kSplitV, "UI_CURSOR_SPLIT_V"},
        {CursorId::kUpArrow, "UI_CURSOR_UP_ARROW"},
        {CursorId::kWait, "UI_CURSOR_WAIT"},
        {CursorId::kDefault, "UI_CURSOR_ARROW"},
    };
    std::set<std::string> distinct;
    for (const auto& c : cases) {
        EXPECT_EQ(Narrow(c.id), c.text);
        distinct.insert(c.text);
    }
    // The table has 23 rows but 22 different texts, since kDefault repeats the arrow's. A new
    // constant needs a row above and a higher count here.
    EXPECT_EQ(distinct.size(), 22u);
    // Equal text is not enough: the default has to be a separate object, so the addresses are
    // compared.
    EXPECT_NE(&CursorId::kDefault, &CursorId::kArrow);
}

TEST(StandardCursors, IdsMapToTheNearestStandardShapeAndAnythingElseToTheArrow)
{
    using Win::Cursor;
    const struct {
        const char16_t* id;
        Cursor shape;
    } cases[] = {
        {u"UI_CURSOR_ARROW", Cursor::Arrow},
        {u"UI_CURSOR_IBEAM", Cursor::IBeam},
        {u"UI_CURSOR_WAIT", Cursor::Wait},
        {u"UI_CURSOR_CROSS", Cursor::Crosshair},
        {u"UI_CURSOR_UP_ARROW", Cursor::Arrow},
        {u"UI_CURSOR_SIZE_ALL", Cursor::SizeAll},
        {u"UI_CURSOR_SIZE_NWSE", Cursor::SizeNWSE},
        {u"UI_CURSOR_SIZE_NESW", Cursor::SizeNESW},
        {u"UI_CURSOR_SIZE_WE", Cursor::SizeWE},
        {u"UI_CURSOR_SIZE_NS", Cursor::SizeNS},
        {u"UI_CURSOR_NO_DROP", Cursor::No},
        {u"UI_CURSOR_HAND", Cursor::Hand},
        {u"UI_CURSOR_APP_STARTING", Cursor::WaitArrow},
        {u"UI_CURSOR_HELP", Cursor::Arrow},
        // The program's own cursors and the shapes without a standard one
        // are the application's to map; here they are the arrow.
        {u"UI_CURSOR_DROP_MOVE", Cursor::Arrow},
        {u"UI_CURSOR_SPLIT_V", Cursor::Arrow},
        {u"ui_cursor_wait", Cursor::Arrow},
        {u"UI_CURSOR_WAIT ", Cursor::Arrow},
        {u"", Cursor::Arrow},
    };
    Win::HeadlessBackend backend;
    for (const auto& c : cases) {
        const WString id(c.id);
        EXPECT_EQ(GetStandardCursorShape(id), c.shape) << Narrow(id);
        const IWindowOSServices::CursorHandle handle = GetStandardCursor(backend, id);
        // Starts as a shape that no row expects, so a lookup that reports success without writing
        // the shape still fails the comparison below.
        Cursor made = Cursor::DropCopy;
        ASSERT_TRUE(backend.FindCursor(handle, made)) << Narrow(id);
        EXPECT_EQ(made, c.shape) << Narrow(id);
    }
    // A copy built from other text is the same id.
    EXPECT_EQ(GetStandardCursorShape(WString(u"UI_CURSOR_") + WString(u"HAND")), Cursor::Hand);
}

} // namespace
} // namespace ZEK
