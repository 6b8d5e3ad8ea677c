// The control that shows a row of a list, for the GUI tests to click on, and
// a row of a combo box chosen with clicks.
#pragma once

#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/ListBox.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace ZEK::Testing {

// The row control showing row of list; null while the row is not shown.
inline RCPtr<LControl> ShownRowControl(const LListBox& list, std::int32_t row)
{
    const std::int32_t index = list.GetControlIndexOfRow(row);
    return index < 0 ? RCPtr<LControl>() : RCPtr<LControl>(list.GetItemControl(index).Get());
}

// Opens the drop-down of combo with a click and clicks its row; click(control)
// clicks the middle of a control, runUntil(done) turns the loop until done
// says so (false after its deadline). A failure when the list did not open
// or did not close with that row selected.
template <class Click, class RunUntil>
::testing::AssertionResult ChooseComboRow(const LComboBox& combo, std::int32_t row, const Click& click,
                                          const RunUntil& runUntil)
{
    click(combo);
    const RCPtr<LListBox> list = combo.GetListBox();
    if (!list || !runUntil([&] { return combo.IsDropDownShown() && list->GetRect().height > 0; })) {
        return ::testing::AssertionFailure() << "the drop-down did not open";
    }
    const RCPtr<LControl> shown = ShownRowControl(*list, row);
    if (!shown) {
        return ::testing::AssertionFailure() << "row " << row << " is not shown";
    }
    click(*shown);
    if (!runUntil([&] { return !combo.IsDropDownShown() && combo.GetSelectedIndex() == row; })) {
        return ::testing::AssertionFailure()
               << "row " << row << " was not chosen; selected " << combo.GetSelectedIndex();
    }
    return ::testing::AssertionSuccess();
}

} // namespace ZEK::Testing
