// The control that shows a row of a list, for the GUI tests to click on.
#pragma once

#include "ZEKFramework/Controls/ListBox.h"

#include <cstdint>

namespace ZEK::Testing {

// The row control showing row of list; null while the row is not shown.
inline RCPtr<LControl> ShownRowControl(const LListBox& list, std::int32_t row)
{
    const std::int32_t index = list.GetControlIndexOfRow(row);
    return index < 0 ? RCPtr<LControl>() : RCPtr<LControl>(list.GetItemControl(index).Get());
}

} // namespace ZEK::Testing
