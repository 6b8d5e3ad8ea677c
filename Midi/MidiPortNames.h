// MIDI port names: the system's device names made unique as port names, the
// resolution of a wanted name against such a list, the split of a port name
// into its device name and ordinal, and the device behind a port name.
#pragma once

#include "Platform/Devices/Midi.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/ObjectBase/Types.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace ZEK {

// The unique port names of a list of device names: a name that occurs once
// stays as it is; a name that occurs k+1 times is replaced, at the place of its
// first occurrence, by k+1 entries "name (1)" .. "name (k+1)".
StringArrayT<WChar, char> MakeUniquePortNames(StringArrayT<WChar, char> deviceNames);

// Splits a port name into its base name and the zero-based ordinal of the
// device among those whose names end with the base. Only one- and two-digit
// numbers in parentheses are read; a name without them has ordinal 0.
void ParsePortName(const WString& portName, WString& baseName, std::int32_t& ordinal);

// Resolves wanted against a list of port names, ignoring case: an exact match
// returns 1 with its index; else the number of entries containing wanted, with
// index at the shortest of them (the first of equally short ones), -1 when none.
std::int32_t ResolveMidiPortName(const StringArrayT<WChar, char>& names, const WString& wanted, std::int32_t& index);

// The device names of a device list, in list order.
StringArrayT<WChar, char> GetMidiDeviceNames(const std::vector<Platform::MidiDeviceInfo>& devices);

// The index in devices of the device a port name stands for: the ordinal-th
// (ParsePortName) device named exactly as the base name; when no device has
// that name, the ordinal-th device whose name ends, ignoring case, with the
// first occurrence of the base name; nothing when there is none.
std::optional<std::uint32_t> MatchMidiDevice(const std::vector<Platform::MidiDeviceInfo>& devices,
                                             const WString& portName);

} // namespace ZEK
