/*
 * Maps ZEK_RENDERER to a number by exact text comparison, so "01" or "1 " counts as no request,
 * like an unset variable.
 */
#include "Platform/RendererChoice.h"

#include <cstdlib>
#include <cstring>

namespace ZEK::Platform {

std::optional<std::int32_t> GetRequestedRendererType()
{
    const char* value = std::getenv("ZEK_RENDERER");
    if (!value) {
        return std::nullopt;
    }
    if (std::strcmp(value, "0") == 0) {
        return 0;
    }
    if (std::strcmp(value, "1") == 0) {
        return 1;
    }
    return std::nullopt;
}

} // namespace ZEK::Platform
