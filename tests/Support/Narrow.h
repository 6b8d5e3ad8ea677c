// Wide framework text as UTF-8, for comparing with literals in tests.
#pragma once

#include "ZEKFramework/Utilities/Storage/String.h"

#include <string>

namespace ZEK::Testing {

inline std::string Narrow(const WString& text)
{
    return std::string(AString(text).GetString());
}

} // namespace ZEK::Testing
