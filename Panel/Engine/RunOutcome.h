// How a run of the updater ends: each outcome with its process exit code in
// one table, and the one way every exit path ends the run: it records the
// outcome (the process exit code becomes the outcome's) and the run's last
// line on standard error, which tells the outcome.
//
// The program holds that line back (HoldLastLine) and writes it as the
// process ends (Finish, or EndNow from any thread): every line written
// before, by any thread (the display, the settings, the environment, the
// power inhibitor), comes before it, whatever the timing. Without the hold,
// as in a test of one part, the line is written at once.
#pragma once

#include <cstdint>
#include <string>

enum class RunOutcome : std::int32_t {
    // The window was closed, or the command line was handed to the window
    // of the instance that runs.
    kDone,
    // The update was made.
    kUpdateMade,
    // The device needs no update.
    kUpdateNotNeeded,
    // -RETURN_UPDATE_MODE_STATUS: the device's state.
    kStatusNoDevice,
    kStatusBootLoaderUpToDate,
    kStatusBootLoaderNeedsUpdate,
    kStatusNormalModeUpToDate,
    kStatusNormalModeNeedsUpdate,
    // An update that was to be made was not.
    kUpdateNotMade,
    // The firmware image cannot be sent.
    kImageUnusable,
    // The command line is refused: nothing was looked for or sent.
    kCommandLineRefused,
    // -RETURN_UPDATE_MODE_STATUS: the device is there, but its state cannot
    // be asked.
    kDeviceNotAskable,
    // The program could not start.
    kCannotStart,
    // A signal ended the run: the exit code is this row's plus the signal's
    // number.
    kSignalled,
};

struct RunOutcomeRow {
    RunOutcome outcome;
    std::int32_t exitCode;
};

inline constexpr RunOutcomeRow kRunOutcomes[] = {
    {RunOutcome::kDone, 0},
    {RunOutcome::kUpdateMade, 0},
    {RunOutcome::kUpdateNotNeeded, 0},
    {RunOutcome::kStatusNoDevice, 1},
    {RunOutcome::kStatusBootLoaderUpToDate, 2},
    {RunOutcome::kStatusBootLoaderNeedsUpdate, 3},
    {RunOutcome::kStatusNormalModeUpToDate, 4},
    {RunOutcome::kStatusNormalModeNeedsUpdate, 5},
    {RunOutcome::kUpdateNotMade, 6},
    {RunOutcome::kImageUnusable, 7},
    {RunOutcome::kCommandLineRefused, 7},
    {RunOutcome::kDeviceNotAskable, 8},
    {RunOutcome::kCannotStart, 100},
    {RunOutcome::kSignalled, 128},
};

// The process exit code of an outcome.
constexpr std::int32_t GetExitCode(RunOutcome outcome)
{
    for (const RunOutcomeRow& row : kRunOutcomes) {
        if (row.outcome == outcome) {
            return row.exitCode;
        }
    }
    return -1;
}

namespace RunEnd {

// Records how the run ends: the process exit code becomes the outcome's,
// and lastLine (without its line break; none when empty) is the run's last
// line, in place of one recorded before. Any thread.
void Set(RunOutcome outcome, std::string lastLine = std::string());

// From now on, the last line is written by Finish or EndNow, not by Set.
void HoldLastLine();
// Writes the last line recorded and not yet written, and returns the
// process exit code: what the program's entry returns.
std::int32_t Finish();
// Writes the last line recorded and not yet written, and ends the process
// at once with its exit code. Any thread.
[[noreturn]] void EndNow();
// A signal ends the run at once: the last line recorded, then line (which
// says so), and the exit code of kSignalled plus the signal's number.
[[noreturn]] void EndNowBySignal(int signal, const std::string& line);

} // namespace RunEnd
