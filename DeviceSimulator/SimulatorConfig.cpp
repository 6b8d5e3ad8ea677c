/*
 * Turns a settings text into a SimulatorConfig. ParseSimulatorConfig cuts the text at the
 * semicolons, splits each entry at its first equals sign and passes the value to the small parser
 * that fits the key. The parsers only report success or failure, and the caller words the error.
 * Work goes on in a copy that replaces the caller's config once the whole text has passed. Rules
 * that involve two keys are checked after the loop, because keys may come in any order.
 */
#include "DeviceSimulator/SimulatorConfig.h"

#include <cerrno>
#include <set>

namespace ZEK::DeviceSimulator {
namespace {

// Durations above a day are taken for typing errors.
constexpr std::uint64_t kMaxMilliseconds = 24ull * 60 * 60 * 1000;

// The result is a view into the caller's text, so it lives no longer than that text. A text of
// blanks only comes back empty.
std::string_view Trim(std::string_view text)
{
    const auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Decimal digits only, or "0x" and hexadecimal digits; no sign, no blanks.
bool ParseUnsigned(std::string_view text, std::uint64_t maximum, std::uint64_t& value)
{
    unsigned base = 10;
    // The prefix counts only when something follows it: "0x1F" is read as 31, while a bare "0x"
    // stays decimal and fails at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) {
        return false;
    }
    std::uint64_t result = 0;
    for (char c : text) {
        unsigned digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return false;
        }
        result = result * base + digit;
        // Checking after each digit keeps the result at or below the maximum before the next
        // multiplication, so the 64-bit value cannot wrap for the maxima used here, at most
        // 0xFFFFFFFF. With maximum 127, "128" goes 1, 12, 128 and is refused.
        if (result > maximum) {
            return false;
        }
    }
    value = result;
    return true;
}

bool ParseDecimal(std::string_view text, std::uint64_t maximum, std::uint64_t& value)
{
    // ParseUnsigned would take "0x10" as 16; looking at the second character first keeps
    // hexadecimal out of versions, times and block numbers.
    if (text.size() > 1 && (text[1] == 'x' || text[1] == 'X')) {
        return false;
    }
    return ParseUnsigned(text, maximum, value);
}

// Splits at the first dot, so "5.3" gives 5 and 3, while "5.3.1" fails because "3.1" is not a
// number. The outputs are written only when both halves are good.
bool ParseVersion(std::string_view text, std::uint8_t& major, std::uint8_t& minor)
{
    const auto dot = text.find('.');
    if (dot == std::string_view::npos) {
        return false;
    }
    std::uint64_t a = 0;
    std::uint64_t b = 0;
    // Both numbers travel as MIDI data bytes.
    if (!ParseDecimal(text.substr(0, dot), 127, a) || !ParseDecimal(text.substr(dot + 1), 127, b)) {
        return false;
    }
    major = static_cast<std::uint8_t>(a);
    minor = static_cast<std::uint8_t>(b);
    return true;
}

// The system error a simulated open of the node fails with, by its name.
bool ParseOpenError(std::string_view text, int& error)
{
    static constexpr std::pair<std::string_view, int> kErrors[] = {
        {"EACCES", EACCES}, {"EPERM", EPERM}, {"ENOENT", ENOENT}, {"ENODEV", ENODEV}, {"EIO", EIO},
    };
    for (const auto& [name, number] : kErrors) {
        if (text == name) {
            error = number;
            return true;
        }
    }
    return false;
}

// Reads "garble@3" as kind Garble and block 3. On failure kind may already be changed, which does
// no harm because the caller then drops its working copy.
bool ParseFault(std::string_view text, FaultKind& kind, std::uint32_t& block)
{
    const auto at = text.find('@');
    const std::string_view name = text.substr(0, at);
    if (name == "timeout") {
        kind = FaultKind::Timeout;
    } else if (name == "garble") {
        kind = FaultKind::Garble;
    } else if (name == "vanish") {
        kind = FaultKind::Vanish;
    } else if (name == "stall") {
        kind = FaultKind::Stall;
    } else if (name == "nak-start") {
        kind = FaultKind::NakStart;
    } else {
        return false;
    }
    if (at == std::string_view::npos) {
        block = 0;
        // Without "@" the block is 0 and only nak-start is complete: "garble" alone is refused,
        // since it must name its block.
        return kind == FaultKind::NakStart;
    }
    std::uint64_t value = 0;
    if (!ParseDecimal(text.substr(at + 1), 0xFFFFFFFFull, value)) {
        return false;
    }
    block = static_cast<std::uint32_t>(value);
    return true;
}

// The setting a key naming a file fills; null for other keys.
std::string* PathSetting(SimulatorConfig& config, std::string_view key)
{
    if (key == "image-out") {
        return &config.imageOut;
    }
    if (key == "progress-out") {
        return &config.progressOut;
    }
    if (key == "switch-to-update-on") {
        return &config.switchToUpdateOn;
    }
    if (key == "restart-after-finish-on") {
        return &config.restartAfterFinishOn;
    }
    if (key == "slow-until") {
        return &config.slowUntil;
    }
    if (key == "hold-until") {
        return &config.holdUntil;
    }
    if (key == "node") {
        return &config.node;
    }
    // The caller tries this lookup last, so null makes it report an unknown key. A new setting
    // that is just a path needs only another case above.
    return nullptr;
}

std::string BadValue(std::string_view key, std::string_view value, std::string_view expected)
{
    return "bad value \"" + std::string(value) + "\" for \"" + std::string(key) + "\" (expected " +
           std::string(expected) + ")";
}

} // namespace

bool ParseSimulatorConfig(std::string_view text, SimulatorConfig& config, std::string& error)
{
    // Keys that are not given keep what the caller's config held on entry, and an early return
    // leaves that config untouched.
    SimulatorConfig result = config;
    // The transparent comparison lets contains() take a plain character string without building a
    // std::string.
    std::set<std::string, std::less<>> seen;
    bool bootProductIdGiven = false;

    while (!text.empty()) {
        const auto end = text.find(';');
        const std::string_view entry = Trim(text.substr(0, end));
        // With no further semicolon the entry was the rest of the text, and the empty view ends
        // the loop. Otherwise the text shrinks past the semicolon, so every pass makes progress.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Doubled or trailing semicolons are allowed.
        if (entry.empty()) {
            continue;
        }
        // Only the first equals sign separates, so "image-out=/tmp/a=b" names the file "/tmp/a=b".
        const auto equals = entry.find('=');
        if (equals == std::string_view::npos) {
            error = "\"" + std::string(entry) + "\" is not a key=value pair";
            return false;
        }
        const std::string_view key = Trim(entry.substr(0, equals));
        const std::string_view value = Trim(entry.substr(equals + 1));
        // Inserting doubles as the test for repeats. The keys collected here also serve the checks
        // after the loop.
        if (!seen.insert(std::string(key)).second) {
            error = "\"" + std::string(key) + "\" is given twice";
            return false;
        }

        std::uint64_t number = 0;
        if (key == "mode") {
            if (value == "normal") {
                result.mode = DeviceMode::Normal;
            } else if (value == "update") {
                result.mode = DeviceMode::Update;
            } else if (value == "absent") {
                result.mode = DeviceMode::Absent;
            } else {
                error = BadValue(key, value, "normal, update or absent");
                return false;
            }
        } else if (key == "version") {
            if (!ParseVersion(value, result.versionMajor, result.versionMinor)) {
                error = BadValue(key, value, "two numbers 0..127 such as 5.3");
                return false;
            }
        } else if (key == "new-version") {
            if (!ParseVersion(value, result.newVersionMajor, result.newVersionMinor)) {
                error = BadValue(key, value, "two numbers 0..127 such as 5.3");
                return false;
            }
        } else if (key == "vid" || key == "pid" || key == "bootpid") {
            if (!ParseUnsigned(value, 0xFFFF, number)) {
                error = BadValue(key, value, "a 16-bit identifier, decimal or 0x hexadecimal");
                return false;
            }
            const auto id = static_cast<std::uint16_t>(number);
            if (key == "vid") {
                result.vendorId = id;
            } else if (key == "pid") {
                result.productId = id;
            } else {
                result.bootProductId = id;
                bootProductIdGiven = true;
            }
        } else if (key == "switch-to-update-after" || key == "restart-after-finish" || key == "latency") {
            if (!ParseDecimal(value, kMaxMilliseconds, number)) {
                error = BadValue(key, value, "milliseconds, 0 to 86400000");
                return false;
            }
            // The limit of one day, 86400000, fits in 32 bits, so the cast loses nothing.
            const auto ms = static_cast<std::uint32_t>(number);
            if (key == "switch-to-update-after") {
                // Giving 0 still fills the optional, which differs from leaving the key out.
                result.switchToUpdateAfterMs = ms;
            } else if (key == "restart-after-finish") {
                result.restartAfterFinishMs = ms;
            } else {
                result.latencyMs = ms;
            }
        } else if (key == "node-open-error") {
            if (!ParseOpenError(value, result.nodeOpenError)) {
                error = BadValue(key, value, "EACCES, EPERM, ENOENT, ENODEV or EIO");
                return false;
            }
        } else if (key == "fault") {
            if (!ParseFault(value, result.fault, result.faultBlock)) {
                error = BadValue(key, value, "timeout@N, garble@N, vanish@N, stall@N or nak-start");
                return false;
            }
        } else if (std::string* path = PathSetting(result, key)) {
            // A path key with nothing after the equals sign is an error, not a way to clear the
            // setting.
            if (value.empty()) {
                error = BadValue(key, value, "a file path");
                return false;
            }
            *path = std::string(value);
        } else {
            error = "unknown key \"" + std::string(key) + "\"";
            return false;
        }
    }

    // Presence counts, not the value: "restart-after-finish=0" conflicts with
    // "restart-after-finish-on" although 0 is the default.
    for (const auto& [timed, stepped] : {std::pair{"switch-to-update-after", "switch-to-update-on"},
                                         std::pair{"restart-after-finish", "restart-after-finish-on"}}) {
        if (seen.contains(timed) && seen.contains(stepped)) {
            error = "\"" + std::string(timed) + "\" and \"" + std::string(stepped) + "\" exclude each other";
            return false;
        }
    }
    if (seen.contains("node-open-error") && !seen.contains("node")) {
        error = "\"node-open-error\" needs \"node\"";
        return false;
    }
    // Done last so that it sees the final pid wherever that key stood: "pid=0x20" alone gives the
    // boot loader 0x20 too. This replaces the boot identifier the config came in with.
    if (!bootProductIdGiven) {
        result.bootProductId = result.productId;
    }
    config = std::move(result);
    return true;
}

} // namespace ZEK::DeviceSimulator
