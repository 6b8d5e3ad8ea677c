// What fonts, text layout and the renderers read of the running application:
// its measurement renderer (the renderer of its first root window) and its
// time source. The application shell installs both; tests install their own.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"

#include <cstdint>
#include <functional>

namespace ZEK {

class LMeasurementRenderer;

namespace RendererServices {

// The application's measurement renderer; null while it has no root window.
ConstRCPtr<LMeasurementRenderer> GetMeasurementRenderer();
void SetMeasurementRenderer(const ConstRCPtr<LMeasurementRenderer>& renderer);

// The application's time in milliseconds, as a 32-bit value that wraps. The
// system's millisecond tick until a source is installed; an empty function
// restores it.
std::uint32_t GetTime();
void SetTimeSource(std::function<std::uint32_t()> source);

} // namespace RendererServices

} // namespace ZEK
