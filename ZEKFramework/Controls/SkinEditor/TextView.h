// The narrow framework string seen as a standard string view and back, for
// the editor's code that builds text files with the standard library.
#pragma once

#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace ZEK::SkinEditor {

inline std::string_view View(const AString& text)
{
    return std::string_view(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

// The text up to its first zero byte.
inline AString FromView(std::string_view text)
{
    return AString(std::string(text).c_str());
}

} // namespace ZEK::SkinEditor
