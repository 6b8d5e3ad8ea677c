/*
 * Builds the out-of-range exception for the shared pointer arrays, naming the full type, such as
 * "ZEK::RCPtrArray<T,1,0>". The text says RemoveItem even when RemoveAt found the bad index.
 */
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"

namespace ZEK::Detail {

void ThrowPointerArrayIndex(const char* arrayName, const std::type_info& type, std::uint32_t growth,
                            std::uint32_t slack, std::source_location where)
{
    const std::string function = std::string(arrayName) + "<" + TypeName(type) + "," + std::to_string(growth) + "," +
                                 std::to_string(slack) + ">::RemoveItem";
    ThrowOutOfRange(ExceptionText("Out of Range", {}, function, where).c_str());
}

} // namespace ZEK::Detail
