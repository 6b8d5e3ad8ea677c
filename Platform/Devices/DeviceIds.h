// The identifiers of the one device this program updates, as built in. The
// update engine uses them when no option names other identifiers, and the
// device simulator presents them unless told otherwise.
#pragma once

#include <cstdint>

namespace ZEK::Platform {

// USB vendor identifier, taken from a range reserved for testing.
inline constexpr std::uint16_t kDefaultVendorId = 0x1209;
// USB product identifier; the boot loader presents the same one.
inline constexpr std::uint16_t kDefaultProductId = 0x0001;
inline constexpr std::uint16_t kDefaultBootProductId = kDefaultProductId;

// The name the device gives its MIDI input and output in normal operation.
inline constexpr const char* kDeviceMidiName = "TAVIK Morvex DOVRA";

} // namespace ZEK::Platform
