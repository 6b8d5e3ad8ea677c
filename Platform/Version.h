// The program's version block: product name, company name and product
// version, compiled in by the build from the project's settings.
#pragma once

#include <string_view>

namespace ZEK::Platform {

struct VersionInfo {
    std::string_view productName;
    std::string_view companyName;
    std::string_view productVersion;
};

const VersionInfo& GetVersionInfo();

// The named string of the block: "ProductName", "CompanyName" or
// "ProductVersion"; empty for any other name.
std::string_view GetVersionString(std::string_view name);

} // namespace ZEK::Platform
