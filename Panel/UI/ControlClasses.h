// The control classes the updater has code for beyond the framework's. The
// skin editor, built without that code, runs the updater's description with
// these shown as plain panels.
#pragma once

namespace ZEK::Updater {

// The skin class of the updater window's main control.
inline constexpr const char16_t* kMainControlClass = u"Brannix.MainControl";

inline constexpr const char16_t* kOwnControlClasses[] = {kMainControlClass};

} // namespace ZEK::Updater
