// Framework text as std::string (wide text as UTF-8), for comparing with
// literals in tests.
#pragma once

#include "ZEKFramework/Utilities/Storage/String.h"

#include <string>

namespace ZEK::Testing {

inline std::string Narrow(const WString& text)
{
    return std::string(AString(text).GetString());
}

// Every byte of text, NULs included.
inline std::string Bytes(const AString& text)
{
    return std::string(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

} // namespace ZEK::Testing
