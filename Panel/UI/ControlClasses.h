// The control classes the updater has code for beyond the framework's. The
// skin editor, built without that code, runs the updater's description with
// these shown as plain panels.
#pragma once

namespace ZEK::Updater {

inline constexpr const char16_t* kOwnControlClasses[] = {u"Brannix.MainControl"};

} // namespace ZEK::Updater
