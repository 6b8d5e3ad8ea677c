// Small helpers of the editor panels for the children they find by name in
// Initialize: a look-up with a cast, and button, enable and combo-box steps
// that pass over a child the skin does not provide.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/ComboBox.h"
#include "ZEKFramework/Controls/SkinEditor/EditPanelSupport.h"
#include "ZEKFramework/Notification/NotificationDistributor.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK::EditorPanels {

// The one typed child look-up of the editor's panels.
using EditPanel::FindChildAs;

inline bool IsOn(const RCPtr<LButton>& button)
{
    return button && button->IsOn();
}

inline void SetOn(const RCPtr<LButton>& button, bool on)
{
    if (button) {
        button->SetOn(on);
    }
}

inline void Enable(LControl* control, bool enabled)
{
    if (control) {
        control->SetEnabled(enabled);
    }
}

inline std::int32_t SelectedIndex(const RCPtr<LComboBox>& combo)
{
    return combo ? combo->GetSelectedIndex() : -1;
}

inline void SelectIndex(const RCPtr<LComboBox>& combo, std::int32_t index)
{
    if (combo) {
        combo->SetSelectedIndex(index);
    }
}

// Sets a value control (a numeric field) to a value of its range.
inline void SetFieldValue(LControl* field, double value)
{
    if (field) {
        field->SetNormalizedValue(field->ValueToNormalized(value));
    }
}

// The value of a control's range that it shows; 0 for null.
inline double FieldValue(const LControl* field)
{
    return field ? field->NormalizedToValue(field->GetNormalizedValue()) : 0.0;
}

// Whether the notification came from child.
inline bool IsFrom(const ConstRCPtr<LNotificationDistributor>& sender, const LControl* child)
{
    return child && sender.Get() == static_cast<const LNotificationDistributor*>(child);
}

} // namespace ZEK::EditorPanels
