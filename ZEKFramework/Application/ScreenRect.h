// The window layer's rectangles (screen coordinates) as the framework's.
#pragma once

#include "Platform/Window/Window.h"
#include "ZEKFramework/Utilities/Rect.h"

namespace ZEK {

inline RectLong ToRectLong(const Platform::Window::Rect& rect)
{
    return RectLong(rect.x, rect.y, rect.width, rect.height);
}

} // namespace ZEK
