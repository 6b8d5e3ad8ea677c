#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"

namespace ZEK::Detail {

std::string PointeeTypeName(const std::type_info& type, bool isClass)
{
    return (isClass ? std::string("class ") : std::string()) + TypeName(type);
}

void ThrowPointerArrayIndex(const char* arrayName, const std::type_info& type, bool isClass, std::uint32_t growth,
                            std::uint32_t slack, int line)
{
    const std::string function = std::string(arrayName) + "<" + PointeeTypeName(type, isClass) + "," +
                                 std::to_string(growth) + "," + std::to_string(slack) + ">::RemoveItem";
    ThrowOutOfRange(
        ExceptionText("Out of Range", {}, function, "ZEKFramework/Utilities/Storage/RCPtrArray.h", line).c_str());
}

} // namespace ZEK::Detail
