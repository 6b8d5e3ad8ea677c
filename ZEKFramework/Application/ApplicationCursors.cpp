/*
 * Finds the display shape for a cursor id by its text and has the window backend make the cursor.
 * GetStandardCursor leaves the choice to GetStandardCursorShape, so a new id needs only a table
 * row.
 */
#include "ZEKFramework/Application/ApplicationCursors.h"

#include "ZEKFramework/ControlBase/CursorIds.h"

namespace ZEK {

Platform::Window::Cursor GetStandardCursorShape(const WString& id)
{
    using Platform::Window::Cursor;
    const struct {
        const WString& id;
        Cursor shape;
    } kTable[] = {
        {CursorId::kArrow, Cursor::Arrow},
        {CursorId::kIBeam, Cursor::IBeam},
        {CursorId::kWait, Cursor::Wait},
        {CursorId::kCross, Cursor::Crosshair},
        {CursorId::kUpArrow, Cursor::Arrow},
        {CursorId::kSizeAll, Cursor::SizeAll},
        {CursorId::kSizeNWSE, Cursor::SizeNWSE},
        {CursorId::kSizeNESW, Cursor::SizeNESW},
        {CursorId::kSizeWE, Cursor::SizeWE},
        {CursorId::kSizeNS, Cursor::SizeNS},
        {CursorId::kNoDrop, Cursor::No},
        {CursorId::kHand, Cursor::Hand},
        {CursorId::kAppStarting, Cursor::WaitArrow},
        {CursorId::kHelp, Cursor::Arrow},
    };
    // Stops at the first row with the same text; an id without a row leaves the loop and gets the
    // arrow, so the lookup has no failure result.
    for (const auto& entry : kTable) {
        if (entry.id == id) {
            return entry.shape;
        }
    }
    return Cursor::Arrow;
}

IWindowOSServices::CursorHandle GetStandardCursor(Platform::Window::Backend& backend, const WString& id)
{
    return backend.GetCursor(GetStandardCursorShape(id));
}

} // namespace ZEK
