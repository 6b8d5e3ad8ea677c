/*
 * Builds and takes apart the text paths that identify a USB or HID interface by kind, identifiers
 * and location. Splitting reverses building, provided the kind is not empty and has no '#', and
 * the location is not empty.
 */
#include "Platform/Devices/UsbHid.h"

#include <cstdio>

namespace ZEK::Platform {
namespace {

// Reads the first four characters and ignores the rest; "1A2f" gives 0x1A2F. The value is left
// alone on failure.
bool ReadHex4(std::string_view text, std::uint16_t& value)
{
    if (text.size() < 4) {
        return false;
    }
    unsigned result = 0;
    for (char c : text.substr(0, 4)) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else {
            return false;
        }
        result = result * 16 + digit;
    }
    value = static_cast<std::uint16_t>(result);
    return true;
}

} // namespace

std::string MakeInterfacePath(std::string_view kind, std::uint16_t vendorId, std::uint16_t productId,
                              std::string_view location)
{
    char ids[32];
    std::snprintf(ids, sizeof ids, "#VID_%04X&PID_%04X#", unsigned{vendorId}, unsigned{productId});
    std::string path(kind);
    path += ids;
    path += location;
    return path;
}

bool SplitInterfacePath(std::string_view path, std::string& kind, std::uint16_t& vendorId, std::uint16_t& productId,
                        std::string& location)
{
    // KIND "#VID_" xxxx "&PID_" xxxx "#" LOCATION
    const auto hash = path.find('#');
    if (hash == std::string_view::npos || hash == 0) {
        return false;
    }
    std::string_view rest = path.substr(hash);
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    // Offsets count from the first '#': vendor digits at 5, product digits at 14, closing '#' at
    // 18, location from 19. The minimum of 20 therefore demands a location of at least one
    // character.
    if (rest.size() < 20 || rest.substr(0, 5) != "#VID_" || !ReadHex4(rest.substr(5), vid) ||
        rest.substr(9, 5) != "&PID_" || !ReadHex4(rest.substr(14), pid) || rest[18] != '#') {
        return false;
    }
    // Outputs are written only once the whole path has been checked.
    kind = std::string(path.substr(0, hash));
    vendorId = vid;
    productId = pid;
    location = std::string(rest.substr(19));
    return true;
}

} // namespace ZEK::Platform
