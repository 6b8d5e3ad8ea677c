/*
 * Runs tables of names through the functions that number duplicate device names, look up a wanted
 * name in a list, split a port name into base and ordinal, and find the device a port name stands
 * for. Together they lead from a device list to port names and back to a device. No MIDI object or
 * backend takes part: helpers turn plain strings into the types the functions take and turn
 * results back, so that tables and comparisons use ordinary strings.
 */
#include "Midi/MidiPortNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ZEK {
namespace {

// Keeps order and duplicates, since both decide the outcome of numbering and lookup.
StringArrayT<WChar, char> Names(const std::vector<std::string>& names)
{
    StringArrayT<WChar, char> array;
    for (const auto& name : names) {
        array.Add(WString(name.c_str()));
    }
    return array;
}

std::vector<std::string> Narrow(const StringArrayT<WChar, char>& array)
{
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < array.GetCount(); ++i) {
        names.push_back(array.GetData()[i].ToNarrow().GetString());
    }
    return names;
}

// Fills in only the name. The position in the list is the device number that MatchMidiDevice is
// expected to return.
std::vector<Platform::MidiDeviceInfo> Devices(const std::vector<std::string>& names)
{
    std::vector<Platform::MidiDeviceInfo> devices;
    for (const auto& name : names) {
        Platform::MidiDeviceInfo info;
        info.name = name;
        devices.push_back(info);
    }
    return devices;
}

struct UniqueCase {
    std::vector<std::string> devices;
    std::vector<std::string> expected;
};

class UniquePortNames : public testing::TestWithParam<UniqueCase> {};

TEST_P(UniquePortNames, NumbersSharedNamesWhereTheyFirstOccur)
{
    EXPECT_EQ(Narrow(MakeUniquePortNames(Names(GetParam().devices))), GetParam().expected);
}

// Devices sharing a name are gathered where the name first occurs, so the result need not follow
// the device order: "A", "B", "A" becomes "A (1)", "A (2)", "B". In the same way the last "X"
// moves ahead of "Y" as "X (4)".
INSTANTIATE_TEST_SUITE_P(
    Table, UniquePortNames,
    testing::Values(UniqueCase{{}, {}}, UniqueCase{{"A", "B"}, {"A", "B"}},
                    UniqueCase{{"A", "B", "A"}, {"A (1)", "A (2)", "B"}},
                    UniqueCase{{"X", "X", "X", "Y", "X"}, {"X (1)", "X (2)", "X (3)", "X (4)", "Y"}},
                    // Exact comparison: names differing in case stay apart.
                    UniqueCase{{"Keys", "keys"}, {"Keys", "keys"}}, UniqueCase{{"", ""}, {" (1)", " (2)"}}));

// The count is the number of matching names, with an exact match counting as the only one; the
// index is the chosen entry, or -1 for none.
struct ResolveCase {
    std::vector<std::string> list;
    std::string wanted;
    std::int32_t count;
    std::int32_t index;
};

class ResolvePortName : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolvePortName, ExactMatchWinsElseShortestCandidate)
{
    // Starts at a value no case expects, which shows that the index is written even when nothing
    // matches.
    std::int32_t index = 99;
    EXPECT_EQ(ResolveMidiPortName(Names(GetParam().list), WString(GetParam().wanted.c_str()), index), GetParam().count);
    EXPECT_EQ(index, GetParam().index);
}

// Case is ignored. "Key" occurs in both names, so the count is 2 and the shorter "Keys" at index 1
// is chosen. For "synth" three names match; "Synth A" and "Synth B" are equally short, and the
// earlier one wins.
INSTANTIATE_TEST_SUITE_P(Table, ResolvePortName,
                         testing::Values(ResolveCase{{"Studio Keys", "Keys"}, "keys", 1, 1},
                                         ResolveCase{{"Studio Keys", "Keys"}, "Key", 2, 1},
                                         ResolveCase{{"Studio Keys", "Keys"}, "Drums", 0, -1},
                                         ResolveCase{{"Long Synth", "Synth A", "Synth B"}, "synth", 3, 1},
                                         // An exact match later in the list overrides earlier candidates.
                                         ResolveCase{{"Pad X", "Lead X", "x"}, "X", 1, 2},
                                         ResolveCase{{"A (1)", "A (2)", "B"}, "a", 2, 0},
                                         ResolveCase{{"One", "Three"}, "", 2, 0}, ResolveCase{{}, "Any", 0, -1}));

// The ordinal counts from 0 while the number in the name counts from 1, so "Name (2)" gives 1.
struct ParseCase {
    std::string name;
    std::string base;
    std::int32_t ordinal;
};

class ParsePortNameTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParsePortNameTable, SplitsBaseAndOrdinal)
{
    WString base;
    std::int32_t ordinal = 99;
    ParsePortName(WString(GetParam().name.c_str()), base, ordinal);
    EXPECT_EQ(std::string(base.ToNarrow().GetString()), GetParam().base);
    EXPECT_EQ(ordinal, GetParam().ordinal);
}

// One or two digits are accepted; with three, the whole name stays the base with ordinal 0, as it
// does when nothing precedes the bracket. "Name (x)" still loses its suffix but gets -1. The
// character before the bracket is dropped even if it is not a space, so "Name-(3)" gives "Name"
// and 2.
INSTANTIATE_TEST_SUITE_P(Table, ParsePortNameTable,
                         testing::Values(ParseCase{"Name (2)", "Name", 1}, ParseCase{"Name (12)", "Name", 11},
                                         ParseCase{"Name (123)", "Name (123)", 0}, ParseCase{"(1)", "(1)", 0},
                                         ParseCase{"Name", "Name", 0}, ParseCase{"Name (x)", "Name", -1},
                                         ParseCase{"Name-(3)", "Name", 2}, ParseCase{"", "", 0}));

struct MatchCase {
    std::vector<std::string> devices;
    std::string portName;
    int expected; // -1: none
};

class MatchDevice : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchDevice, FindsTheOrdinalDeviceEndingWithTheBase)
{
    const auto id = MatchMidiDevice(Devices(GetParam().devices), WString(GetParam().portName.c_str()));
    // Device 0 is a valid result, so the test is whether an id is present, not whether it is zero.
    EXPECT_EQ(id ? static_cast<int>(*id) : -1, GetParam().expected);
}

// "A (2)" has ordinal 1 and picks the second "A", device 2; "A (3)" finds no third. With "xA",
// "A", "A" only the exact names are counted, giving 2 again. The exact comparison respects case,
// unlike the lookup above: "keys" does not equal "Keys", so the first device ending with it,
// "Studio Keys", is taken. "Keys (x)" has ordinal -1 and matches nothing.
INSTANTIATE_TEST_SUITE_P(Table, MatchDevice,
                         testing::Values(MatchCase{{"A", "B", "A"}, "A (1)", 0}, MatchCase{{"A", "B", "A"}, "A (2)", 2},
                                         MatchCase{{"A", "B", "A"}, "A (3)", -1}, MatchCase{{"A", "B", "A"}, "b", 1},
                                         MatchCase{{"A", "B"}, "C", -1},
                                         // Only the first occurrence of the base counts.
                                         MatchCase{{"X Y X"}, "X", -1},
                                         // A device named exactly as the port wins over one merely ending with it.
                                         MatchCase{{"2- X", "X"}, "X", 1}, MatchCase{{"xA", "A", "A"}, "A (2)", 2},
                                         // Without an exact name, the first device ending with the base, ignoring case.
                                         MatchCase{{"2- X", "Y"}, "x", 0},
                                         MatchCase{{"Studio Keys", "Keys"}, "keys", 0},
                                         MatchCase{{"Keys"}, "Keys (x)", -1}));

} // namespace
} // namespace ZEK
