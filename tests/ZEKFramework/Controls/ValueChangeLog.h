// Records the notifications of a value control (slider, knob): "VALUE(0.5)",
// "CAPTURE(1)", "KEY_DOWN", "KEY_UP", or "KEY_UP()" for an empty parameter.
#pragma once

#include "Support/NotificationRecorder.h"
#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/ControlBase/EventParams.h"
#include "ZEKFramework/ObjectBase/Holder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace ZEK::Testing {

class ValueChangeLog : public NotificationRecorder {
public:
    // Registers the log for the four notifications on control.
    void Listen(LControl& control)
    {
        // ASSERT_EQ returns from Listen at the first registration that fails, so the ids after it
        // stay unregistered while the calling test carries on.
        for (const WChar* id : {u"NID_VALUE_CHANGE", u"NID_VALUE_CHANGE_CAPTURE", u"NID_VALUE_CHANGE_KEY_DOWN",
                                u"NID_VALUE_CHANGE_KEY_UP"}) {
            ASSERT_EQ(control.RegisterClient(ConstRCPtr<LNotificationReceiver>(this), id, 0), S_OK);
        }
    }

protected:
    std::string Describe(const ConstRCPtr<LNotificationDistributor>&, const LNotification& notification) override
    {
        const std::string name = Narrow(notification.GetName());
        const ConstRCPtr<LRefCountedObject> data = notification.GetData();
        if (name == "NID_VALUE_CHANGE") {
            const auto value = ConstRCPtr<LValueParam>::DynamicCast(data);
            char text[64];
            // Data that is missing or of another type is recorded as VALUE(-1), outside the
            // normalized range. The %g format drops trailing zeros, so 0.5 gives "VALUE(0.5)" and
            // 1.0 gives "VALUE(1)".
            std::snprintf(text, sizeof text, "VALUE(%g)", value ? value->GetNormalizedValue() : -1.0);
            return text;
        } else if (name == "NID_VALUE_CHANGE_CAPTURE") {
            const auto holder = ConstRCPtr<LHolder<bool>>::DynamicCast(data);
            // A "?" marks data that is not a bool holder, which keeps it apart from a holder with
            // the value false.
            return std::string("CAPTURE(") + (holder ? (holder->GetValue() ? "1" : "0") : "?") + ")";
        } else {
            // Every other name ends up here as KEY_UP, so an id added to Listen needs its own
            // branch above.
            const std::string key = name == "NID_VALUE_CHANGE_KEY_DOWN" ? "KEY_DOWN" : "KEY_UP";
            return ConstRCPtr<LKeyParam>::DynamicCast(data) ? key : key + "()";
        }
    }
};

} // namespace ZEK::Testing
