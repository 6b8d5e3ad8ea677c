/*
 * Turns the program's arguments into looked-up options and a list of faults, measured against one
 * constant table. A CommandLine splits and reads its words once, in its constructor, filling a
 * slot per option id and appending faults in the order of the words; its queries afterwards only
 * consult those two stores. A fault does not stop the reading, and an option with a fault may
 * still hold a value, so a caller has to look at the faults before it relies on the values. The
 * free functions serve the matching, the wording of faults and the listing of the options.
 */
#include "Panel/Engine/UpdaterOptions.h"

#include "Platform/Process.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <algorithm>
#include <cstdio>

namespace UpdaterOptions {

namespace {

// The largest 16-bit value: USB vendor and product ids are 16 bits wide, and so are UDP ports, for
// which the table uses the same bound.
constexpr std::uint32_t kLargestId = 65535;

// Names are in upper case because StartsWithName raises only the argument's letters. A name that
// ends in "=" or ":" includes its separator, so whatever follows the name in an argument is the
// value. The two numbers are the smallest and largest accepted value and are read only for kNumber
// and kPortAndHost; the bool marks the options whose faults are worded as an image that cannot be
// sent.
constexpr std::array<Option, kOptionCount> kOptions = {{
    {Id::kAbsoluteFirmwareFilePath, "-ABSOLUTE_FIRMWARE_FILE_PATH=", Takes::kText, "PATH", 0, 0, true,
     "the firmware image to send"},
    {Id::kFirmwareImageName, "-FIRMWARE_IMAGE_NAME=", Takes::kText, "NAME", 0, 0, true,
     "an image of that name in the program's folder"},
    {Id::kDevicePid, "-DEVICE_PID=", Takes::kNumber, "ID", 0, kLargestId, false,
     "the device's USB product id in normal mode"},
    {Id::kDeviceVid, "-DEVICE_VID=", Takes::kNumber, "ID", 0, kLargestId, false,
     "its USB vendor id, used only with -DEVICE_PID="},
    {Id::kDeviceBootloaderPid, "-DEVICE_BOOTLOADER_PID=", Takes::kNumber, "ID", 0, kLargestId, false,
     "the USB product id of its boot loader"},
    {Id::kAlwaysUpdate, "-ALWAYS_UPDATE", Takes::kNothing, "", 0, 0, false,
     "send the image even when the device already has its version"},
    {Id::kSilent, "-SILENT", Takes::kNothing, "", 0, 0, false, "make a needed update without the window, then end"},
    {Id::kSilentIfUpdateNotNeeded, "-SILENT_IF_UPDATE_NOT_NEEDED", Takes::kNothing, "", 0, 0, false,
     "end at once when no update is needed"},
    {Id::kStartUpdateAutomatically, "-START_UPDATE_AUTOMATICALLY", Takes::kNothing, "", 0, 0, false,
     "start a needed update at once"},
    {Id::kReturnUpdateModeStatus, "-RETURN_UPDATE_MODE_STATUS", Takes::kNothing, "", 0, 0, false,
     "end with an exit code that tells the device's state"},
    {Id::kDebugConsole, "-DEBUG_CONSOLE", Takes::kNothing, "", 0, 0, false, "copy debug output to standard error"},
    {Id::kDebugConsoleLog, "-DEBUG_CONSOLE:", Takes::kPortAndHost, "PORT[:HOST]", 1, kLargestId, false,
     "send debug output as UDP datagrams to PORT of HOST (of this machine without one)"},
}};

// The table's rows are in the order of their ids.
constexpr bool RowsFollowIds()
{
    for (std::size_t k = 0; k < kOptions.size(); ++k) {
        if (static_cast<std::size_t>(kOptions[k].id) != k) {
            return false;
        }
    }
    return true;
}
// Get indexes the table with the id itself, so a row added or moved out of the order of the ids
// stops the build here instead of handing out another option's row.
static_assert(RowsFollowIds());

// Raises ASCII letters only, whatever the locale, so the bytes of a UTF-8 path or name pass
// through unchanged.
char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// A character that may continue an option's name.
bool IsNameCharacter(char c)
{
    const char upper = Upper(c);
    return (upper >= 'A' && upper <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A whole decimal number: digits alone, within minimum and maximum.
std::optional<std::uint32_t> ReadNumber(std::string_view text, std::uint32_t minimum, std::uint32_t maximum)
{
    // The test for empty text is needed because all_of is true for an empty range. Signs, blanks
    // and hexadecimal forms are refused ("0x10", "+5"), while leading zeros are accepted: "0080"
    // gives 80.
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    // The bound is checked after each digit, so value is at most maximum before the next
    // multiplication and 64 bits cannot overflow, however long the text is. With a maximum of
    // 65535, "65536" reaches 6553, then 65536, and is refused.
    std::uint64_t value = 0;
    for (const char c : text) {
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > maximum) {
            return std::nullopt;
        }
    }
    if (value < minimum) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// The port and the host of the UDP log's value ("5000:host").
std::string_view PortText(std::string_view value)
{
    // Without a colon the whole value is the port. With nothing before the colon (":host") the
    // port is empty, which ReadNumber refuses.
    return value.substr(0, std::min(value.find(':'), value.size()));
}

std::string Quote(std::string_view text)
{
    return "\"" + ZEK::EscapeForDisplay(text) + "\"";
}

// An invisible character (a zero-width or other format character, a space
// other than the blank) at the start of text, as UTF-8: its length in bytes
// and its code point; length 0 for any other.
struct Invisible {
    std::size_t length = 0;
    std::uint32_t code = 0;
};

Invisible FindInvisibleCharacter(std::string_view text)
{
    // The characters looked for take two or three bytes in UTF-8. A first byte below 0xC2 is
    // ASCII, a continuation byte or no valid start, so a caller that advances byte by byte cannot
    // find a match in the middle of a character.
    if (text.size() < 2 || static_cast<unsigned char>(text[0]) < 0xC2) {
        return {};
    }
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    if (byte(0) == 0xC2 && (byte(1) == 0xA0 || byte(1) == 0xAD)) {
        // No-break space, soft hyphen.
        return {2, ((byte(0) & 0x1Fu) << 6) | (byte(1) & 0x3Fu)};
    }
    if (text.size() < 3 || (byte(0) & 0xF0) != 0xE0) {
        return {};
    }
    // Joins the payload bits of the three bytes: E2 80 8B gives 0x2000 + 0 + 0x0B = 0x200B, the
    // zero-width space, and EF BB BF gives 0xFEFF, the byte order mark. Dashes and curly quotation
    // marks (0x2010 to 0x2027) lie between the ranges and count as visible.
    const std::uint32_t c = ((byte(0) & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    if ((c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 ||
        c == 0xFEFF) {
        return {3, c};
    }
    return {};
}

// An argument that is no option, as its line shows it: quoted and escaped,
// and each invisible character written as \u{XXXX}, so that one that looks
// like an option shows what keeps it from being one.
std::string ShowArgument(std::string_view argument)
{
    std::string shown;
    std::string_view rest = argument;
    // Each pass takes a run of visible bytes, possibly empty, and then one invisible character if
    // text is left, so rest shrinks every time and the loop ends.
    while (!rest.empty()) {
        std::size_t visible = 0;
        while (visible < rest.size() && FindInvisibleCharacter(rest.substr(visible)).length == 0) {
            ++visible;
        }
        shown += ZEK::EscapeForDisplay(rest.substr(0, visible));
        rest.remove_prefix(visible);
        if (const Invisible invisible = FindInvisibleCharacter(rest); invisible.length != 0) {
            char code[16];
            std::snprintf(code, sizeof code, "\\u{%04X}", static_cast<unsigned>(invisible.code));
            shown += code;
            rest.remove_prefix(invisible.length);
        }
    }
    return "\"" + shown + "\"";
}

// The argument without its invisible characters.
std::string WithoutInvisibleCharacters(std::string_view argument)
{
    std::string kept;
    for (std::size_t k = 0; k < argument.size();) {
        if (const std::size_t length = FindInvisibleCharacter(argument.substr(k)).length) {
            k += length;
        } else {
            kept += argument[k++];
        }
    }
    return kept;
}

std::string Range(const Option& option)
{
    return "from " + std::to_string(option.minimum) + " to " + std::to_string(option.maximum);
}

// The option an unknown argument most resembles, when one is near: its name
// before any separator against each option's name before its separator.
const Option* FindNearest(std::string_view given)
{
    // Invisible characters are dropped before measuring, so an option pasted with a zero-width
    // space in it is at distance 0 from the real one and is suggested.
    const std::string visible = WithoutInvisibleCharacters(given);
    const std::string_view argument = visible;
    const std::string_view stem = argument.substr(0, std::min(argument.find_first_of("=:"), argument.size()));
    // Farther than any option's name is long: nothing is near.
    if (stem.size() > 64) {
        return nullptr;
    }
    const Option* nearest = nullptr;
    std::size_t best = 0;
    for (const Option& option : kOptions) {
        const std::size_t distance = EditDistance(stem, option.Stem());
        // Strictly less, so the earlier row wins a tie: "-DEBUG_CONSOLE" and "-DEBUG_CONSOLE:"
        // differ only in the separator and are equally far from any argument.
        if (nearest == nullptr || distance < best) {
            nearest = &option;
            best = distance;
        }
    }
    // The tolerance grows with the option's name but is at least 2. "-SILENT" has 7 characters, 7
    // / 4 is 1, so 2 edits are allowed and "-SILNT" (1 edit) finds it; the 28 characters of
    // "-ABSOLUTE_FIRMWARE_FILE_PATH" allow 7.
    const std::size_t near = std::max<std::size_t>(2, nearest->Stem().size() / 4);
    return best <= near ? nearest : nullptr;
}

} // namespace

std::span<const Option> GetOptions()
{
    return kOptions;
}

const Option& Get(Id id)
{
    return kOptions[static_cast<std::size_t>(id)];
}

// Name has to be in upper case already, as only the argument's letters are raised. A longer
// argument matches too: "-SILENT_IF_UPDATE_NOT_NEEDED" starts with "-SILENT", so callers that want
// the whole word compare the sizes as well.
bool StartsWithName(std::string_view argument, std::string_view name)
{
    return argument.size() >= name.size() &&
           std::equal(name.begin(), name.end(), argument.begin(), [](char n, char a) { return n == Upper(a); });
}

std::string ValueAfterName(std::string_view argument, std::size_t nameLength)
{
    // A nameLength beyond the argument is cut to its size, as substr throws for a start past the
    // end; the value is then empty.
    std::string_view value = argument.substr(std::min(nameLength, argument.size()));
    if (!value.empty() && value.front() == '"') {
        // Marks around a value that reached the program are not part of
        // it: the value is the text between them.
        value.remove_prefix(1);
        // Text after the closing mark is dropped, and without a closing mark the rest of the
        // argument is taken. A pair of marks with nothing between them gives an empty value.
        value = value.substr(0, std::min(value.find('"'), value.size()));
    }
    return std::string(value);
}

// Returns the index of the argument, with 0 for "absent"; index 0 is the program's own name, so it
// cannot be a real answer. The option has to be given in upper case, as StartsWithName requires.
std::size_t FindOptionArgument(const std::vector<std::string>& arguments, std::string_view option)
{
    if (option.size() <= 1 || option.front() != '-') {
        return 0;
    }
    const bool takesValue = option.back() == '=' || option.back() == ':';
    for (std::size_t k = 1; k < arguments.size(); ++k) {
        if (!StartsWithName(arguments[k], option)) {
            continue;
        }
        if (!takesValue) {
            if (arguments[k].size() == option.size()) {
                return k;
            }
            // A longer word that only begins with the option, such as
            // "-SILENT_IF_UPDATE_NOT_NEEDED" for "-SILENT"; the option itself may still follow.
            continue;
        }
        // The first argument that begins with the option gives its value;
        // nothing after the separator counts as absent.
        return ValueAfterName(arguments[k], option.size()).empty() ? 0 : k;
    }
    return 0;
}

// The Levenshtein distance, without regard to case: the least number of single-byte insertions,
// removals and replacements that turn a into b. One row is enough: after pass i, row[j] is the
// distance between the first i bytes of a and the first j of b. Two swapped letters count as 2.
std::size_t EditDistance(std::string_view a, std::string_view b)
{
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous row's entry at j - 1, which the loop has already overwritten by the
        // time a replacement at j needs it.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            const std::size_t replace = diagonal + (Upper(a[i - 1]) == Upper(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, replace});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Only a kUnknown fault may come without an option; the other kinds use the pointer unchecked, and
// Read always gives them one.
std::string DescribeFault(const Fault& fault)
{
    const Option* option = fault.option;
    switch (fault.kind) {
    case Fault::Kind::kUnknown:
        return "The argument " + ShowArgument(fault.argument) + " is not one of the updater's options" +
               (option ? "; the nearest is " + std::string(option->name) : std::string()) + ".";
    case Fault::Kind::kTakesNoValue:
        return "The argument " + ShowArgument(fault.argument) +
               " is not one of the updater's options: " + std::string(option->name) + " takes no value.";
    case Fault::Kind::kNeedsSeparator: {
        const std::string name(option->name);
        const std::string separator(1, name.back());
        // Shows the word as it should have been written: "-DEVICE_PID 2" gives "-DEVICE_PID=2",
        // and with no value found the placeholder stands in, "-DEVICE_PID=ID".
        const std::string example =
            name + (fault.value.empty() ? std::string(option->placeholder) : ZEK::EscapeForDisplay(fault.value));
        if (option->namesImage) {
            return "The firmware image cannot be sent: " + name + " needs \"" + separator +
                   "\" and its value in the same word (" + example +
                   "), so it names no file (no other image is sent in its place)";
        }
        return name + " needs \"" + separator + "\" and its value in the same word (" + example + ").";
    }
    case Fault::Kind::kTwoValues:
        if (option->namesImage) {
            return "The firmware image cannot be sent: " + std::string(option->name) +
                   " is given twice with different values, so it names no one file (no image is sent)";
        }
        return std::string(option->name) + " is given twice with different values (" + Quote(fault.earlier) +
               ", then " + Quote(fault.value) + ").";
    case Fault::Kind::kBadNumber:
        if (option->takes == Takes::kPortAndHost) {
            return "The port " + Quote(PortText(fault.value)) + " of " + std::string(option->name) +
                   " is not a whole decimal number " + Range(*option) + ".";
        }
        return "The value " + Quote(fault.value) + " of " + std::string(option->name) +
               " is not a whole decimal number " + Range(*option) + ".";
    case Fault::Kind::kNotAFileName:
        return "The firmware image cannot be sent: " + std::string(option->name) + " takes the name of a file in " +
               "the program's folder, not a path (" + Quote(fault.value) + "), so it names no file (a file " +
               "elsewhere is named by " + std::string(Get(Id::kAbsoluteFirmwareFilePath).name) + ")";
    }
    return std::string();
}

std::string ListOptions()
{
    // The longest form sets the column of the descriptions, so the padding below cannot become
    // negative: "-ABSOLUTE_FIRMWARE_FILE_PATH=PATH" is 33 characters and gets 2 blanks, "-SILENT"
    // is 7 and gets 28.
    std::size_t width = 0;
    for (const Option& option : kOptions) {
        width = std::max(width, option.name.size() + option.placeholder.size());
    }
    std::string listing = "The updater's options, each one argument of its own (in any case; a value right after "
                          "its option's name, in the same argument):\n";
    for (const Option& option : kOptions) {
        const std::string form = std::string(option.name) + std::string(option.placeholder);
        listing += "  " + form + std::string(width - form.size() + 2, ' ') + std::string(option.description);
        if (option.takes == Takes::kNumber) {
            listing += ", " + Range(option);
        } else if (option.takes == Takes::kPortAndHost) {
            listing += "; PORT " + Range(option);
        }
        listing += "\n";
    }
    return listing;
}

CommandLine::CommandLine(std::vector<std::string> arguments) : mArguments(std::move(arguments))
{
    Read();
}

CommandLine::CommandLine(std::string_view commandLine) : CommandLine(ZEK::Platform::SplitCommandLine(commandLine)) {}

// Accepts well-formed options only. At most one row fits, so the order of the table does not
// matter: "-DEBUG_CONSOLE:5000" is too long for "-DEBUG_CONSOLE" and fits only the name with the
// colon. Null leaves the argument to the further checks in Read.
const Option* CommandLine::Match(std::string_view argument) const
{
    for (const Option& option : kOptions) {
        if (option.TakesValue() ? StartsWithName(argument, option.name)
                                : argument.size() == option.name.size() && StartsWithName(argument, option.name)) {
            return &option;
        }
    }
    return nullptr;
}

void CommandLine::AddFault(Fault::Kind kind, const std::string& argument, const Option* option, std::string value,
                           std::string earlier)
{
    mFaults.push_back(Fault{kind, argument, option, std::move(value), std::move(earlier)});
}

// Tries each word in a fixed order: a well-formed option, an option that takes no value but was
// given one, a value option without its separator, and last an unknown word. The earlier checks
// have to come first, because each later one would describe the same word less exactly.
void CommandLine::Read()
{
    // Each option that takes a value is said twice at most once.
    std::array<bool, kOptionCount> toldTwice{};
    for (std::size_t k = 1; k < mArguments.size(); ++k) {
        const std::string& argument = mArguments[k];
        // The word after the argument, when it is no option: what a caller
        // meant as the argument's value.
        const auto strayValue = [&]() -> std::string {
            if (k + 1 >= mArguments.size() || Match(mArguments[k + 1])) {
                return std::string();
            }
            // Consumes the word, so the loop does not report it again as an unknown argument. An
            // option in that place is left alone and read in its turn.
            ++k;
            return mArguments[k];
        };
        if (const Option* option = Match(argument)) {
            const auto index = static_cast<std::size_t>(option->id);
            if (!option->TakesValue()) {
                // Index 0 means "not seen", as it does in FindOptionArgument. Repeating an option
                // that takes no value is no fault.
                if (mFound[index].argument == 0) {
                    mFound[index].argument = k;
                }
                continue;
            }
            const std::string value = ValueAfterName(argument, option->name.size());
            // Comparing the sizes tells a bare "-DEVICE_PID=" from one followed by an empty pair
            // of marks: the second states an empty value on purpose, so the next word is not taken
            // for it.
            if (value.empty() && argument.size() == option->name.size()) {
                // "-DEVICE_PID= 2": the value is a word of its own.
                if (std::string stray = strayValue(); !stray.empty()) {
                    AddFault(Fault::Kind::kNeedsSeparator, argument, option, std::move(stray));
                    continue;
                }
            }
            Found& found = mFound[index];
            // The first value stays in force. The same text again is accepted, and different text
            // is a fault told once per option: values 2, 2, 3, 4 give one fault, "2" then "3".
            // Texts are compared, not numbers, so "2" and "02" differ.
            if (found.argument == 0) {
                found = {k, value};
            } else if (found.value != value) {
                if (!toldTwice[index]) {
                    toldTwice[index] = true;
                    AddFault(Fault::Kind::kTwoValues, argument, option, value, found.value);
                }
                continue;
            }
            // An empty value has nothing to check, and a repeated equal value was checked at its
            // first place, so its fault is not told twice.
            if (value.empty() || found.argument != k) {
                continue;
            }
            if (option->id == Id::kFirmwareImageName &&
                (value.find('/') != std::string::npos || value == "." || value == "..")) {
                AddFault(Fault::Kind::kNotAFileName, argument, option, value);
                continue;
            }
            const std::string_view number = option->takes == Takes::kPortAndHost ? PortText(value) : value;
            if ((option->takes == Takes::kNumber || option->takes == Takes::kPortAndHost) &&
                !ReadNumber(number, option->minimum, option->maximum)) {
                AddFault(Fault::Kind::kBadNumber, argument, option, value);
            }
            continue;
        }
        // An option that takes no value, given one.
        const auto withValue = std::find_if(kOptions.begin(), kOptions.end(), [&](const Option& option) {
            // Catches "-SILENT=1", and also "-DEBUG_CONSOLE=5000", since the form with a port is
            // spelled with a colon and was matched above.
            return !option.TakesValue() && StartsWithName(argument, option.name) &&
                   argument.size() > option.name.size() &&
                   (argument[option.name.size()] == '=' || argument[option.name.size()] == ':');
        });
        if (withValue != kOptions.end()) {
            AddFault(Fault::Kind::kTakesNoValue, argument, &*withValue, std::string());
            continue;
        }
        // An option that takes a value, without its separator right after
        // its name: its value in the next word, or after another mark.
        const auto withoutSeparator = std::find_if(kOptions.begin(), kOptions.end(), [&](const Option& option) {
            // The character after the name must not be able to continue it: "-DEVICE_PID:2" is the
            // option with a wrong separator, while "-DEVICE_PIDS=2" is another word and ends as
            // unknown, with "-DEVICE_PID=" as the nearest.
            const std::string_view stem = option.Stem();
            return option.TakesValue() && StartsWithName(argument, stem) &&
                   (argument.size() == stem.size() || !IsNameCharacter(argument[stem.size()]));
        });
        if (withoutSeparator != kOptions.end()) {
            const std::size_t stem = withoutSeparator->Stem().size();
            std::string value = argument.size() == stem ? strayValue() : argument.substr(stem + 1);
            // Drops a separator that is still in front of the value, as in "-DEVICE_PID =2", so
            // that the example in the fault's line does not show it twice.
            if (!value.empty() && (value.front() == '=' || value.front() == ':')) {
                value.erase(0, 1);
            }
            AddFault(Fault::Kind::kNeedsSeparator, argument, &*withoutSeparator, std::move(value));
            continue;
        }
        AddFault(Fault::Kind::kUnknown, argument, FindNearest(argument), std::string());
    }
}

// A value option given without a value counts as absent here; IsGivenEmpty tells that case from
// one that was not given at all.
bool CommandLine::Has(Id id) const
{
    const Found& found = mFound[static_cast<std::size_t>(id)];
    return found.argument != 0 && (!Get(id).TakesValue() || !found.value.empty());
}

bool CommandLine::IsGivenEmpty(Id id) const
{
    const Found& found = mFound[static_cast<std::size_t>(id)];
    return Get(id).TakesValue() && found.argument != 0 && found.value.empty();
}

// Empty when the option is absent, takes no value or has none. The reference points into this
// object and must not outlive it.
const std::string& CommandLine::GetValue(Id id) const
{
    return mFound[static_cast<std::size_t>(id)].value;
}

// An absent option gives nullopt because its empty text is no number, and so does a value out of
// range. The port option is excluded, as its value may carry a host; GetDebugOutputRequest reads
// that one.
std::optional<std::uint32_t> CommandLine::GetNumber(Id id) const
{
    const Option& option = Get(id);
    if (option.takes != Takes::kNumber) {
        return std::nullopt;
    }
    return ReadNumber(GetValue(id), option.minimum, option.maximum);
}

bool CommandLine::HasUnknownArgument() const
{
    return std::any_of(mFaults.begin(), mFaults.end(), [](const Fault& fault) {
        // The other kinds of fault name the option meant and what is wrong with its value or form,
        // so only these two bring the whole list of options.
        return fault.kind == Fault::Kind::kUnknown || fault.kind == Fault::Kind::kTakesNoValue;
    });
}

std::string CommandLine::DescribeFaults() const
{
    std::string text;
    for (const Fault& fault : mFaults) {
        text += DescribeFault(fault) + "\n";
    }
    if (HasUnknownArgument()) {
        text += ListOptions();
    }
    return text;
}

ZEK::DebugOutputRequest CommandLine::GetDebugOutputRequest() const
{
    ZEK::DebugOutputRequest request;
    request.console = Has(Id::kDebugConsole);
    const Option& log = Get(Id::kDebugConsoleLog);
    const std::string& value = GetValue(Id::kDebugConsoleLog);
    // The port is checked again here, so a value that Read recorded with a fault leaves the
    // request's UDP fields as they were.
    if (const std::optional<std::uint32_t> port = ReadNumber(PortText(value), log.minimum, log.maximum)) {
        request.udpPort = static_cast<std::int32_t>(*port);
        // Only the first colon separates, so a host may contain colons itself: "5000:::1" gives
        // port 5000 and host "::1". Without a colon the host is empty.
        const std::size_t colon = value.find(':');
        request.udpHost = colon == std::string::npos ? std::string() : value.substr(colon + 1);
    }
    return request;
}

} // namespace UpdaterOptions
