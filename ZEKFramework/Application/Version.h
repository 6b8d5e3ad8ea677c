// The strings of the program's version block (product name, company name,
// product version), as the framework's wide texts. The block is compiled into
// the program, so reading it cannot fail; a plain object made where a string
// is needed.
#pragma once

#include "ZEKFramework/Utilities/Storage/String.h"

#include <string_view>

namespace ZEK {

class Version {
public:
    Version() = default;

    // The named string ("ProductName", "CompanyName", "ProductVersion");
    // empty for a name the block does not hold.
    WString GetString(std::string_view name) const;
    WString GetProductName() const { return GetString("ProductName"); }
};

} // namespace ZEK
