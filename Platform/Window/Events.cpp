#include "Platform/Window/Events.h"

namespace ZEK::Platform::Window {

// Stands in while the clipboard service is not linked; its own definition
// replaces this one.
__attribute__((weak)) void NotifyClipboardUpdate() {}

} // namespace ZEK::Platform::Window
