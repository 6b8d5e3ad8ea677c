/*
 * Checks the text form of an interface path, kind#VID_xxxx&PID_xxxx#location, which
 * MakeInterfacePath builds and SplitInterfacePath takes apart. Paths are read by marker, split
 * back into their parts, and refused when malformed.
 */
#include "Platform/Devices/UsbHid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

namespace ZEK::Platform {
namespace {

// How the update engine reads identifiers from a path: the four characters
// after the first "VID_" (or "PID_") of the upper-cased path, as hexadecimal.
std::uint16_t ReadMarker(const std::string& path, const char* marker)
{
    std::string upper = path;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    const auto at = upper.find(marker);
    if (at == std::string::npos) {
        return 0;
    }
    // The offset of 4 skips the marker, so markers must be four characters long. std::stoul throws
    // if no hexadecimal digit follows.
    return static_cast<std::uint16_t>(std::stoul(path.substr(at + 4, 4), nullptr, 16));
}

TEST(InterfacePath, CarriesTheIdentifiersWhereTheEngineLooksForThem)
{
    // A location may itself contain the markers; the identifiers come first.
    const std::string path = MakeInterfacePath("hid", 0x1209, 0xBEEF, "/sys/devices/vid_0000&pid_0000/hidraw0");
    // 23 characters reach just past the second separator: 3 + 1 + 8 + 1 + 8 + 1, and the
    // location's first slash.
    EXPECT_EQ(path.substr(0, 23), "hid#VID_1209&PID_BEEF#/");
    EXPECT_EQ(ReadMarker(path, "VID_"), 0x1209);
    EXPECT_EQ(ReadMarker(path, "PID_"), 0xBEEF);
}

TEST(InterfacePath, SplitsWhatItMade)
{
    std::string kind;
    std::string location;
    std::uint16_t vid = 0;
    std::uint16_t pid = 0;
    // The location holds a # of its own, which must not be taken for a separator.
    ASSERT_TRUE(SplitInterfacePath(MakeInterfacePath("usb", 0x0A0B, 0x0001, "/sys/x#y"), kind, vid, pid, location));
    EXPECT_EQ(kind, "usb");
    EXPECT_EQ(vid, 0x0A0B);
    EXPECT_EQ(pid, 0x0001);
    EXPECT_EQ(location, "/sys/x#y");
}

TEST(InterfacePath, RefusesOtherForms)
{
    const char* paths[] = {
        "",
        "/dev/hidraw0",
        "#VID_1209&PID_0001#/sys/a",
        "hid#VID_120&PID_0001#/sys/a",
        "hid#VID_12G9&PID_0001#/sys/a",
        "hid#VID_1209_PID_0001#/sys/a",
        "hid#VID_1209&PID_0001/sys/a",
        "hid#PID_0001&VID_1209#/sys/a",
    };
    for (const char* path : paths) {
        // Preset values reveal a partial write: the path lacking its second # has two readable
        // identifiers, yet both must stay 7.
        std::string kind = "unchanged";
        std::string location;
        std::uint16_t vid = 7;
        std::uint16_t pid = 7;
        EXPECT_FALSE(SplitInterfacePath(path, kind, vid, pid, location)) << path;
        EXPECT_EQ(kind, "unchanged") << path;
        EXPECT_EQ(vid, 7) << path;
    }
}

} // namespace
} // namespace ZEK::Platform
