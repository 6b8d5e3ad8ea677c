/*
 * Looks a version string up by name in the platform layer and converts its UTF-8 text to the
 * framework's wide string.
 */
#include "ZEKFramework/Application/Version.h"

#include "Platform/Version.h"

namespace ZEK {

WString Version::GetString(std::string_view name) const
{
    return FromUtf8(Platform::GetVersionString(name));
}

} // namespace ZEK
