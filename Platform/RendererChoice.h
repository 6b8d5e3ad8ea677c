// The renderer a person asks for through the environment: ZEK_RENDERER=0
// draws the windows with OpenGL, ZEK_RENDERER=1 with Cairo. Any other value,
// or none, leaves the application's own choice.
#pragma once

#include <cstdint>
#include <optional>

namespace ZEK::Platform {

std::optional<std::int32_t> GetRequestedRendererType();

} // namespace ZEK::Platform
