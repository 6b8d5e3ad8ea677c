/*
 * Numbers repeated device names to make port names, and leads from a port name back to a device.
 * The suffix " (n)" links both directions: MakeUniquePortNames writes it counting from 1,
 * ParsePortName turns it into n - 1, and MatchMidiDevice skips that many equal names in list
 * order. ResolveMidiPortName comes before that, choosing one entry of the unique list for a name
 * that may be partial. Nothing is stored between calls, so a numbered name keeps its device only
 * while equal devices keep their order.
 */
#include "Midi/MidiPortNames.h"

#include <string_view>

namespace ZEK {
namespace {

// The view borrows the string's buffer, so lower-cased copies are kept in named locals for as long
// as their views are used.
std::u16string_view View(const WString& text)
{
    return std::u16string_view(text.GetString(), static_cast<std::size_t>(text.GetLength()));
}

// The value of the leading decimal digits of text; 0 when it starts with none.
std::int32_t LeadingNumber(std::u16string_view text)
{
    std::int32_t value = 0;
    for (const char16_t c : text) {
        if (c < u'0' || c > u'9') {
            break;
        }
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

StringArrayT<WChar, char> MakeUniquePortNames(StringArrayT<WChar, char> deviceNames)
{
    StringArrayT<WChar, char> result;
    std::vector<WString> rest(deviceNames.GetData(), deviceNames.GetData() + deviceNames.GetCount());
    std::size_t first = 0;
    // Each pass handles the first name left and keeps the names that differ, in order, so rest
    // shrinks until it is empty. A, B, A gives A (1), A (2), B.
    while (first < rest.size()) {
        const WString name = rest[first];
        const std::u16string_view text = View(name);
        std::uint32_t duplicates = 0;
        std::vector<WString> kept;
        for (std::size_t i = first + 1; i < rest.size(); ++i) {
            if (View(rest[i]) == text) {
                ++duplicates;
            } else {
                kept.push_back(rest[i]);
            }
        }
        if (duplicates == 0) {
            result.Add(name);
        } else {
            for (std::uint32_t n = 1; n <= duplicates + 1; ++n) {
                result.Add(name + WString::Format(u" (%d)", static_cast<int>(n)));
            }
        }
        rest = std::move(kept);
        first = 0;
    }
    return result;
}

void ParsePortName(const WString& portName, WString& baseName, std::int32_t& ordinal)
{
    const std::u16string_view name = View(portName);
    if (name.size() >= 4) {
        const std::u16string_view t = name.substr(name.size() - 4);
        if (t[1] == u'(' && t[3] == u')') {
            ordinal = LeadingNumber(t.substr(2, 1)) - 1;
            baseName = WString(name.substr(0, name.size() - 4));
            return;
        }
    }
    if (name.size() >= 5) {
        const std::u16string_view t = name.substr(name.size() - 5);
        // Two digits take five characters: "Synth (12)" ends in " (12)", which gives base "Synth"
        // and ordinal 12 - 1 = 11.
        if (t[1] == u'(' && t[4] == u')') {
            ordinal = LeadingNumber(t.substr(2, 2)) - 1;
            baseName = WString(name.substr(0, name.size() - 5));
            return;
        }
    }
    baseName = portName;
    ordinal = 0;
}

std::int32_t ResolveMidiPortName(const StringArrayT<WChar, char>& names, const WString& wanted, std::int32_t& index)
{
    const WString lowerWanted = wanted.ToLower();
    const std::u16string_view w = View(lowerWanted);
    index = -1;
    std::int32_t count = 0;
    std::size_t best = 0;
    for (std::uint32_t i = 0; i < names.GetCount(); ++i) {
        const WString lower = names.GetData()[i].ToLower();
        const std::u16string_view entry = View(lower);
        if (entry.find(w) == std::u16string_view::npos) {
            continue;
        }
        // An exact match overrides partial ones counted before it: for "piano", the list "Piano
        // 2", "Piano" counts entry 0 first, then returns 1 with index 1.
        if (entry == w) {
            index = static_cast<std::int32_t>(i);
            return 1;
        }
        ++count;
        if (index == -1 || entry.size() < best) {
            index = static_cast<std::int32_t>(i);
            best = entry.size();
        }
    }
    return count;
}

StringArrayT<WChar, char> GetMidiDeviceNames(const std::vector<Platform::MidiDeviceInfo>& devices)
{
    StringArrayT<WChar, char> names;
    for (const auto& device : devices) {
        names.Add(WString(device.name.c_str()));
    }
    return names;
}

std::optional<std::uint32_t> MatchMidiDevice(const std::vector<Platform::MidiDeviceInfo>& devices,
                                             const WString& portName)
{
    WString base;
    std::int32_t ordinal = 0;
    ParsePortName(portName, base, ordinal);
    // The port names were made from these names by exact comparison, so a
    // device carrying exactly the base name is the one the name stands for.
    std::int32_t seen = 0;
    for (std::uint32_t id = 0; id < devices.size(); ++id) {
        if (WString(devices[id].name.c_str()) == base) {
            if (seen == ordinal) {
                return id;
            }
            ++seen;
        }
    }
    // Otherwise the first occurrence of the base must end the device name,
    // ignoring case.
    const WString lowerBase = base.ToLower();
    const std::u16string_view b = View(lowerBase);
    // Exact matches also end with the base and are met again here, so the count restarts.
    seen = 0;
    for (std::uint32_t id = 0; id < devices.size(); ++id) {
        const WString lower = WString(devices[id].name.c_str()).ToLower();
        const std::u16string_view d = View(lower);
        const std::size_t p = d.find(b);
        // For base "synth", "usb synth" passes with 4 + 5 = 9, its full length; "synth synth" is
        // skipped because find stops at position 0.
        if (p == std::u16string_view::npos || p + b.size() != d.size()) {
            continue;
        }
        if (seen == ordinal) {
            return id;
        }
        ++seen;
    }
    return std::nullopt;
}

} // namespace ZEK
