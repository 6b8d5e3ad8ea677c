// The updater's command-line options in one table: each option's name, what
// it takes (nothing, a text, or a number within its range) and what it does.
// The parser, the check of a whole command line before anything is looked
// for, the listing written for an argument the program does not know, and
// the manual page (a test compares it) all follow the table.
//
// An option is one argument of its own, matched without regard to case. The
// name of an option that takes a value ends in its separator ("=", or ":"
// for the UDP log); its value is the rest of the argument, or the text
// between the quotation marks when the rest begins with one. The first
// argument, the program, is never an option.
#pragma once

#include "ZEKFramework/Utilities/DebugOutput.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace UpdaterOptions {

enum class Id : std::int32_t {
    kAbsoluteFirmwareFilePath,
    kFirmwareImageName,
    kDevicePid,
    kDeviceVid,
    kDeviceBootloaderPid,
    kAlwaysUpdate,
    kSilent,
    kSilentIfUpdateNotNeeded,
    kStartUpdateAutomatically,
    kReturnUpdateModeStatus,
    kDebugConsole,
    kDebugConsoleLog,
};
inline constexpr std::size_t kOptionCount = 12;

// What an option takes after its name.
enum class Takes : std::int32_t {
    kNothing,
    // Any text: a firmware path or file name.
    kText,
    // A whole decimal number (digits alone) from minimum to maximum.
    kNumber,
    // A port, a whole decimal number from minimum to maximum, then
    // optionally ":" and a host.
    kPortAndHost,
};

struct Option {
    Id id;
    // Upper case; ends in the separator when the option takes a value.
    std::string_view name;
    Takes takes;
    // The value's name in the listing and the manual page.
    std::string_view placeholder;
    std::uint32_t minimum;
    std::uint32_t maximum;
    // The option names the firmware image: a fault of it is said as an
    // image that cannot be sent.
    bool namesImage;
    std::string_view description;

    bool TakesValue() const { return takes != Takes::kNothing; }
    // The name without its separator ("-DEVICE_PID").
    std::string_view Stem() const { return TakesValue() ? name.substr(0, name.size() - 1) : name; }
};

// Every option, in the order the listing and the manual page give them.
std::span<const Option> GetOptions();
const Option& Get(Id id);

// Whether argument begins with name (upper case) without regard to the
// case of its ASCII letters.
bool StartsWithName(std::string_view argument, std::string_view name);
// The value of an argument that begins with an option's name of
// nameLength characters: the rest, or the text between the quotation marks
// when the rest begins with one (to the end when none closes it).
std::string ValueAfterName(std::string_view argument, std::size_t nameLength);
// The argument an option (upper case, beginning with "-") is taken from:
// an option without a separator is an argument equal to it; one with a
// separator is found at the start of the first argument that begins with
// it, and counts as absent when nothing follows the separator there. Its
// index in arguments; 0 when it is absent.
std::size_t FindOptionArgument(const std::vector<std::string>& arguments, std::string_view option);

// The number of single-character insertions, deletions and replacements
// that turn one text into the other, without regard to the case of ASCII
// letters.
std::size_t EditDistance(std::string_view a, std::string_view b);

// What makes a command line unusable: it is refused as a whole, before
// anything is looked for or sent.
struct Fault {
    enum class Kind : std::int32_t {
        // No option of the program; option: the one it most resembles, when
        // one is near.
        kUnknown,
        // An option that takes no value, given one ("-SILENT=0").
        kTakesNoValue,
        // An option that takes a value without its separator and value in
        // the same argument ("-DEVICE_PID 2", "-DEVICE_PID= 2",
        // "-DEVICE_PID:2"); value: the text meant as its value, when there
        // is one (the following argument then belongs to this fault).
        kNeedsSeparator,
        // An option that takes a value, given twice with different values.
        kTwoValues,
        // A number that is not a whole decimal number within the option's
        // range; value: the number as given.
        kBadNumber,
        // A file name that is a path ("../x.bin", "sub/x.bin", ".."): it
        // would name a file outside the program's folder.
        kNotAFileName,
    };
    Kind kind = Kind::kUnknown;
    // The argument, as given.
    std::string argument;
    const Option* option = nullptr;
    std::string value;
    // kTwoValues: the value given first (value: the other).
    std::string earlier;
};

// One line (without its line break) that says what is wrong.
std::string DescribeFault(const Fault& fault);
// The listing of the options, a line each, as the table gives them.
std::string ListOptions();

// A command line read by the table.
class CommandLine {
public:
    // The arguments, the program first.
    explicit CommandLine(std::vector<std::string> arguments);
    // The command line as one text (Platform::SplitCommandLine).
    explicit CommandLine(std::string_view commandLine);

    // Whether the option is given: an option without a value as an argument
    // of its own, one with a value with a value that is not empty (the
    // first argument that begins with it decides).
    bool Has(Id id) const;
    // Whether an option that takes a value is given with nothing after its
    // separator (in the first argument that begins with it).
    bool IsGivenEmpty(Id id) const;
    // The option's value as the first argument that begins with it gives
    // it; empty when it is absent.
    const std::string& GetValue(Id id) const;
    // A number option's value, when it is given within its range.
    std::optional<std::uint32_t> GetNumber(Id id) const;

    // The faults, in the order of the arguments; none for a usable line.
    const std::vector<Fault>& GetFaults() const { return mFaults; }
    // Whether one of the faults is an argument that is no option at all.
    bool HasUnknownArgument() const;
    // The lines that refuse the command line, a line break after each: one
    // for each fault, then, when an argument is no option, the listing.
    std::string DescribeFaults() const;

    // The debug output the options ask for (-DEBUG_CONSOLE, and the UDP log
    // of -DEBUG_CONSOLE:PORT[:HOST], which wins).
    ZEK::DebugOutputRequest GetDebugOutputRequest() const;

private:
    struct Found {
        // Index of the first argument that gives the option; 0: none.
        std::size_t argument = 0;
        std::string value;
    };
    void Read();
    void AddFault(Fault::Kind kind, const std::string& argument, const Option* option, std::string value,
                  std::string earlier = std::string());
    // The option an argument is, when it is one (matched, not checked).
    const Option* Match(std::string_view argument) const;

    std::vector<std::string> mArguments;
    std::array<Found, kOptionCount> mFound;
    std::vector<Fault> mFaults;
};

} // namespace UpdaterOptions
