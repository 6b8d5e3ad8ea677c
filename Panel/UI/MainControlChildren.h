// The children the updater's main control cannot work without, each with the
// class it must be, in the order it looks for them: the one list its
// Initialize checks and the control factory reads (both programs register it
// for kMainControlClass), so that a description that lacks one
// is refused, or warned of in the skin editor, before a window is made.
#pragma once

#include "Panel/UI/ControlClasses.h"
#include "ZEKFramework/Controls/Button.h"
#include "ZEKFramework/Controls/Label.h"
#include "ZEKFramework/Controls/ProgressBar.h"
#include "ZEKFramework/Controls/RequiredChild.h"

namespace ZEK::Updater {

inline constexpr RequiredChildRule kMainControlRequiredChildren[] = {
    RequiredChildOf<LButton>(u"buttonExit", u"Framework.Button"),
    RequiredChildOf<LButton>(u"buttonUpdateFirmware", u"Framework.Button"),
    RequiredChildOf<LButton>(u"buttonReinitialize", u"Framework.Button"),
    RequiredChildOf<LLabel>(u"labelDeviceInformation", LLabel::kClassName),
    RequiredChildOf<LLabel>(u"labelFirmwareFileInformation", LLabel::kClassName),
    RequiredChildOf<LLabel>(u"labelUpdateProcessInformation", LLabel::kClassName),
    RequiredChildOf<LLabel>(u"labelFileFirmwareVersion", LLabel::kClassName),
    RequiredChildOf<LLabel>(u"labelDeviceFirmwareVersion", LLabel::kClassName),
    RequiredChildOf<LLabel>(u"labelDeviceCannotUpdateError", LLabel::kClassName),
    RequiredChildOf<LProgressBar>(u"progressBar", LProgressBar::kClassName),
    RequiredChildOf<LLabel>(u"updaterVersionLabel", LLabel::kClassName),
};

// The name of a child the main control needs; a name the list lacks does
// not compile.
consteval const char16_t* MainControlChild(std::u16string_view name)
{
    return RequiredChildName(kMainControlRequiredChildren, name);
}

} // namespace ZEK::Updater
