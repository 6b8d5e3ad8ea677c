// The command-line driver of the update engine: creates the device engine,
// applies the options that name the device and the firmware image, scans for
// the device and, under the unattended options, reports the device's mode as
// the process exit code or runs the whole update without a window.
#pragma once

#include "Panel/Engine/RunOutcome.h"
#include "Panel/Engine/UpdateEngineInterface.h"
#include "Panel/Engine/UpdaterOptions.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class LUpdateProcessor : public virtual ZEK::LRefCountedObject {
public:
    // Returned by Initialize: the program ends without creating its window.
    static constexpr ZEKRESULT kEndWithoutWindow = static_cast<ZEKRESULT>(0x8000A020u);

    // Process exit codes (the table of RunOutcome.h gives every outcome's):
    // under "-RETURN_UPDATE_MODE_STATUS", of an unattended update that was to
    // be made and did not succeed, and of a firmware image that cannot be
    // sent (or a command line that is refused).
    static constexpr std::int32_t ExitCodeNone = GetExitCode(RunOutcome::kDone);
    static constexpr std::int32_t ExitCodeNoUpdatableDevice = GetExitCode(RunOutcome::kStatusNoDevice);
    static constexpr std::int32_t ExitCodeUpdateModeNotNeeded = GetExitCode(RunOutcome::kStatusBootLoaderUpToDate);
    static constexpr std::int32_t ExitCodeUpdateModeNeeded = GetExitCode(RunOutcome::kStatusBootLoaderNeedsUpdate);
    static constexpr std::int32_t ExitCodeNormalModeNotNeeded = GetExitCode(RunOutcome::kStatusNormalModeUpToDate);
    static constexpr std::int32_t ExitCodeNormalModeNeeded = GetExitCode(RunOutcome::kStatusNormalModeNeedsUpdate);
    static constexpr std::int32_t ExitCodeUnattendedUpdateFailed = GetExitCode(RunOutcome::kUpdateNotMade);
    static constexpr std::int32_t ExitCodeUnusableFirmwareImage = GetExitCode(RunOutcome::kImageUnusable);
    // Under "-RETURN_UPDATE_MODE_STATUS": the device is there, but cannot be
    // asked its mode (its node may not be opened, it did not answer); a
    // line says why.
    static constexpr std::int32_t ExitCodeDeviceNotReachable = GetExitCode(RunOutcome::kDeviceNotAskable);

    // The image looked for in the program's folder when no option names one.
    static constexpr const char16_t* kDefaultFirmwareImageName = u"VX31_Update_0053_0003.bin";

    // Creates the device engine (CreateDeviceEngine).
    LUpdateProcessor();
    // Drives the given engine.
    explicit LUpdateProcessor(const ZEK::ConstRCPtr<LUpdateEngineInterface>& engine);
    LUpdateProcessor(const LUpdateProcessor&) = delete;
    LUpdateProcessor& operator=(const LUpdateProcessor&) = delete;
    ~LUpdateProcessor() override;

    // 0: open the window; kEndWithoutWindow: end without it; a positive
    // result of the engine's Initialize is passed on. A failing engine
    // Initialize (or a missing engine) is thrown. A command line with a
    // fault (RefuseCommandLine) ends the run before anything is done. Every
    // run that ends without the window records its outcome (RunEnd): the
    // exit code and a last line that tells it.
    ZEKRESULT Initialize(const ZEK::WString& commandLine);
    // Initialize with the stored command line.
    ZEKRESULT Reinitialize();

    bool GetAlwaysUpdate() const { return mAlwaysUpdate; }
    // 1 when the flag already had that value, else 0 after changing it.
    ZEKRESULT SetAlwaysUpdate(bool alwaysUpdate);

    // Whether the option (upper case, beginning with "-") is on the command
    // line. The line is split into its arguments (Platform::SplitCommandLine);
    // the first, the program, is never an option. An option without "=" is an
    // argument equal to it, matched without regard to case. An option ending
    // in "=" is found at the start of the first argument that begins with it
    // and gives the rest of that argument as its value (the text between the
    // marks when it begins with a double quotation mark); an argument with
    // nothing after the "=" counts as absent.
    // The options are matched as the option table (UpdaterOptions) matches
    // them.
    static bool GetCommandLineOption(const ZEK::WString& commandLine, const ZEK::WString& option, ZEK::WString& value);
    // Whether the command line holds the option, as the option table reads it.
    static bool HasOption(const ZEK::WString& commandLine, UpdaterOptions::Id option);

    // A command line with a fault (an argument that is none of the
    // program's options, a value option without "=" and its value in the
    // same word, two values of one option, a number out of its range) is
    // refused as a whole: a line on standard error for each fault, the
    // options listed when an argument is none of them, and the outcome
    // kCommandLineRefused with its last line. Whether it is refused.
    static bool RefuseCommandLine(const UpdaterOptions::CommandLine& options);

    // The firmware file option that decides which image the run uses:
    // "-ABSOLUTE_FIRMWARE_FILE_PATH=" when it is given, else
    // "-FIRMWARE_IMAGE_NAME=" when that is, else none (empty: the default
    // image). An option given without a value decides all the same: its
    // caller named a file and gave none, and no other file stands in for it.
    // So does one given wrongly: a word that begins with its name without
    // the "=" right after it, or two of its words with different values.
    // value is the option's value as GetCommandLineOption gives it, empty
    // when it has none or is given wrongly.
    static ZEK::WString GetFirmwareFileOption(const ZEK::WString& commandLine, ZEK::WString& value);

    // The value of the firmware file option the run would use
    // ("-ABSOLUTE_FIRMWARE_FILE_PATH=", else "-FIRMWARE_IMAGE_NAME=", found as
    // GetCommandLineOption finds them) in the command line as the process got
    // it, as bytes, when it is not UTF-8 text; nullopt otherwise. The
    // program's text cannot hold such a path whole, so the run must not go on
    // with it.
    static std::optional<std::string> FindUndecodableFirmwarePath(std::string_view commandLine);

    // Whether the command line asks for a run whose outcome its caller waits
    // for: "-SILENT", "-RETURN_UPDATE_MODE_STATUS" or
    // "-START_UPDATE_AUTOMATICALLY". Such a start must not end as done when
    // another instance is running.
    static bool IsUnattendedRun(const ZEK::WString& commandLine);
    static bool IsUnattendedRun(const UpdaterOptions::CommandLine& options);

    // How long an unattended run waits for an upload in which the device
    // acknowledges no block before it stops the upload, unless the
    // environment variable kNoProgressLimitVariable gives another number of
    // milliseconds (from 1 to kLongestUploadMs).
    static constexpr std::uint32_t kNoProgressLimitMs = 60000;
    static constexpr const char* kNoProgressLimitVariable = "UPDATER_UPLOAD_NO_PROGRESS_MS";
    // How long it then waits for the stopped upload to end: longer than any
    // single exchange with the device.
    static constexpr std::uint32_t kStopLimitMs = 30000;

    // Ends an unattended update that was to be made, once waited reports the
    // end of a wait for it (WaitForUpdate's result). An upload still running
    // is waited for as long as it makes progress (WaitForUnattendedUpload).
    // An upload that succeeded ends the run as kUpdateMade, its last line
    // saying what the device reports once it is back (or that it was not
    // found again). Otherwise the outcome is kUpdateNotMade (exit code
    // ExitCodeUnattendedUpdateFailed), and its line says why (the engine's
    // failure, an upload that made no progress and was stopped, or a device
    // that is not in its boot loader) and how many blocks the device
    // confirmed. That line begins with failureLead.
    static constexpr const char* kUnattendedFailureLead = "The unattended firmware update did not succeed: ";
    void EndUnattendedUpdate(ZEKRESULT waited, std::string_view failureLead = kUnattendedFailureLead) const;

    // Whether the command line asks for an update to be made by itself:
    // "-SILENT" or "-START_UPDATE_AUTOMATICALLY".
    static bool IsUpdateAsked(const ZEK::WString& commandLine);

    // A run asked to update by itself (IsUpdateAsked) that goes on without
    // its window: the update it was to make ends as EndUnattendedUpdate ends
    // it, the wait for it beginning now (with no device that can be updated,
    // the line says why). A device found with a usable image that needs no
    // update ends it as kUpdateNotNeeded, with the versions.
    void EndAutomaticRunWithoutWindow() const;

    // Once the window has closed (or its display was lost): when it was
    // opened with "-START_UPDATE_AUTOMATICALLY" and an update was to be made
    // (Initialize started it, or the firmware image could not be used, so
    // whether one was needed could not be known; or under it or "-SILENT" no
    // device that can be updated was found, and none the window found since
    // is up to date), and no upload in the window's time succeeded (that one
    // or a later one) or a later one that did not succeed went on to change
    // the device's firmware (past UploadStage::Preparing), the run ends as it
    // would without the window: exit code ExitCodeUnattendedUpdateFailed and
    // one line on standard error that says why, unless the window already
    // wrote it: ReportFailedUpdate's line of the last upload that ended, or,
    // before any upload, the window's line for an image an option names.
    // When the display was lost, the line is written even then, after the
    // line that says so: the run's last line tells its outcome. A run that
    // wrote such a line and has made the update ends with a line that says
    // the update was made. A run asked to update (IsUpdateAsked) ends with a
    // last line in every case: the update made (with what the device
    // reports), none needed, or why it was not made.
    enum class WindowEnd { Closed, DisplayLost };
    void EndWindowedRun(WindowEnd end = WindowEnd::Closed) const;

    // As the window starts under "-START_UPDATE_AUTOMATICALLY" with a
    // firmware image that an option names and that cannot be used: writes
    // the line a run without the window writes for it (the option or the
    // file, and why; no advice meant for the window), and returns true.
    // Returns false for any other run, whose window tells it itself.
    bool ReportUnusableImageOfAutomaticRun() const;

    // How a wait for an unattended upload ended.
    enum class UploadWait {
        // The upload has ended by itself (or none ran), also when a stop came
        // too late to change how it ended (the finish had been sent).
        Ended,
        // It made no progress for the limit and was stopped (it ended aborted).
        Stopped,
        // It made no progress, and did not end within kStopLimitMs of the
        // request to stop.
        NotStopped,
    };
    // Waits for the running upload and the rescan after it while the device
    // acknowledges blocks: an upload in which it acknowledges none for the
    // no-progress limit is aborted, then waited for up to the stop limit.
    // The limit runs from the moment the device is told to start; before
    // that, while the engine reads the image, each piece read counts as
    // progress. The program never ends in the middle of an upload that goes
    // on.
    UploadWait WaitForUnattendedUpload() const;

    // Writes on standard error, in one line, that an update started in the
    // window did not succeed: why (the engine's failure) and how many blocks
    // the device confirmed, as an unattended run says it.
    void ReportFailedUpdate() const;

    // For tests: the no-progress and stop limits in milliseconds, in place
    // of the defaults and the environment.
    void SetUploadWaitLimits(std::uint32_t noProgressMs, std::uint32_t stopMs);

    // Steps of Initialize: hand the firmware image to the engine, and hand it
    // the device definition from the options or the built-in identifiers.
    void ApplyFirmwareFileOptions();
    void ApplyDeviceOptions();

    // The engine the window works with (null when none could be made).
    ZEK::RCPtr<LUpdateEngineInterface> GetEngine() const { return mEngine; }

    // The program's folder, where the firmware image is looked for when the
    // options give only its name or none: the executable's folder, or for
    // an installed program its data folder PREFIX/share/NAME. Without a
    // trailing separator.
    static ZEK::WString GetProgramFolder();

private:
    // Under "-RETURN_UPDATE_MODE_STATUS": the outcome of the device's state
    // and its line, which says what the state means (where the device was
    // looked for, when none was found).
    void EndStatusRun() const;
    // The line of a device that needs no update, with the versions.
    std::string DescribeUpdateNotNeeded() const;
    // The selected device's version as the lines show it.
    std::string DescribeDeviceVersion() const;
    // The line of an update made: what the device reports once it is back,
    // or that it was not found again within the search after the finish.
    std::string DescribeUpdateMade() const;
    // The line that says which firmware image cannot be sent and why.
    std::string DescribeUnusableImage() const;
    // The no-progress limit in force.
    std::uint32_t GetNoProgressLimitMs() const;
    // The exit code and the line of an unattended update that was to be
    // made, whose upload ended with result (an UpdateResult); the line
    // begins with failureLead, or, when no upload ran and the image could
    // not be used, is the image's line.
    void ReportUnattendedUpdate(UploadWait wait, std::int32_t result,
                                std::string_view failureLead = kUnattendedFailureLead) const;
    // Why no device could be updated, as the engine's state says: none was
    // found (where and by which identifiers it was looked for), or one that
    // is there cannot be talked to; empty when a device can be.
    std::string DescribeMissingDevice() const;
    // Why an update was not made, as the wait for it ended and its upload
    // ended with result, and what the device holds: nothing when the upload
    // was stopped before the device was told to start; once the device
    // accepted the start, how many blocks it confirmed, and whether it was
    // told to finish.
    std::string DescribeUnmadeUpdate(UploadWait wait, std::int32_t result) const;
    // Ends a run that has made the update: after a line that said the
    // update was not made (or the image cannot be used), its line says it
    // was made after all; otherwise DescribeUpdateMade.
    void EndUpdateMade() const;

    ZEK::WString mCommandLine;
    ZEK::RCPtr<LUpdateEngineInterface> mEngine;
    bool mAlwaysUpdate = false;
    // Under "-START_UPDATE_AUTOMATICALLY" an update was to be made:
    // Initialize started it, or the image could not be used; or under it or
    // "-SILENT" no device that can be updated was found.
    bool mAutomaticUpdate = false;
    // The last Initialize found the image unusable in such a run: the line
    // that says which and why.
    std::optional<std::string> mUnusableImage;
    // The last Initialize found the device with a usable image that needs
    // no update: the line that says so.
    std::optional<std::string> mUpdateNotNeeded;
    // The last Initialize of a run asked to update found no device that
    // can be updated.
    bool mNoDeviceAtStart = false;
    // The engine's count of ended uploads when ReportFailedUpdate last wrote
    // a line: that upload's failure has been told.
    mutable std::optional<std::uint32_t> mUploadsEndedWhenReported;
    // The last line the run wrote that says the update was not made, or
    // that the image cannot be used (empty: none).
    mutable std::string mFailureLine;
    // Set by a test, or read from the environment when first needed.
    mutable std::optional<std::uint32_t> mNoProgressLimitMs;
    std::uint32_t mStopLimitMs = kStopLimitMs;
};

using UpdateProcessorRCPtr = ZEK::RCPtr<LUpdateProcessor>;
using ConstUpdateProcessorRCPtr = ZEK::ConstRCPtr<LUpdateProcessor>;
