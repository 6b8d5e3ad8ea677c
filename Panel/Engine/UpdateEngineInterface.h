// The firmware update engine as the rest of the program sees it: supported
// devices, the device state machine, the selected device, the firmware file,
// the result of the last update, one worker thread for the upload, and the
// notifications that tell the window what happened. Finding, probing and
// updating devices are left to derived engines.
#pragma once

#include "Panel/Engine/EngineNotifications.h"
#include "ZEKFramework/ObjectBase/Holder.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Threading/Event.h"
#include "ZEKFramework/Threading/RetriggerableThreader.h"
#include "ZEKFramework/Threading/ThreadWorker.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

class LUpdateEngineInterface : public virtual ZEK::LThreadWorker, public virtual ZEK::LRefCountedObject {
public:
    // One supported device: its identifiers in normal mode and while its boot
    // loader runs (16 bits used), and five texts that are carried unused.
    struct DeviceDefinition {
        std::int32_t VendorId = 0;
        std::int32_t ProductId = 0;
        std::int32_t UpdateModeVendorId = 0;
        std::int32_t UpdateModeProductId = 0;
        ZEK::WString Texts[5];
    };

    // A firmware version: four parts and the display text set with them.
    struct FirmwareVersion {
        std::uint32_t Major = 0;
        std::uint32_t Minor = 0;
        std::uint32_t Third = 0;
        std::uint32_t Fourth = 0;
        ZEK::WString Text;
    };

    // Tasks of the worker thread.
    enum ThreadWorkerTask : std::int32_t { TaskEnterUpdateMode = 0, TaskUpdateFirmware = 1 };

    enum DeviceState : std::int32_t {
        DeviceStateNoDeviceDefined = 0,
        DeviceStateNoDriverInstalled = 1,
        DeviceStateNoDeviceFound = 2,
        DeviceStateScanning = 3,
        DeviceStateDevicesAvailableNoneSelected = 4,
        DeviceStateCannotUpdate = 5,
        DeviceStateNotInUpdateMode = 6,
        DeviceStateTransitioningToUpdateMode = 7,
        DeviceStateInUpdateMode = 8,
        DeviceStateUpdating = 9,
    };

    enum UpdateResult : std::int32_t {
        UpdateResultNone = 0,
        UpdateResultRunning = 1,
        UpdateResultFailed = 2,
        UpdateResultAborted = 3,
        UpdateResultSucceeded = 4,
    };

    enum CannotUpdateReason : std::int32_t {
        CannotUpdateNoReason = 0,
        CannotUpdateDriverTooOld = 1,
        CannotUpdateSystemFailure = 2,
        CannotUpdateFileAccessFailure = 3,
        CannotUpdateDeviceAccessFailure = 4,
    };

    enum UpdateModeEntryKind : std::int32_t { UpdateModeEntryManual = 1 };

    enum FileState : std::int32_t {
        FileStateNoFileDefined = 0,
        FileStateInvalid = 1,
        FileStateFound = 2,
        FileStateFoundVersionKnown = 3,
    };

    // What keeps a device that is there from being used: it is found, but
    // cannot be talked to. The window and the lines for a caller say it.
    struct DeviceAccessProblem {
        enum class Kind : std::int32_t {
            None = 0,
            // The boot loader's HID interface is there, but its node cannot
            // be opened: this user may not open it, or the open failed for
            // another reason than the device being gone (error: the open's
            // system error number).
            NodeNotOpened = 1,
            // Another program holds the boot loader's node: it may be
            // updating the device, and nothing was sent.
            NodeInUse = 2,
            // The device's MIDI port is there, but the device did not
            // answer the identity request within waitMs.
            NoIdentityReply = 3,
        };
        Kind kind = Kind::None;
        // The node (NodeNotOpened, NodeInUse) or the MIDI port's name
        // (NoIdentityReply).
        std::string where;
        int error = 0;
        std::uint32_t waitMs = 0;
    };
    // The problem in words for a caller's line: what is there and why it
    // cannot be used ("the device is there in its boot loader, but its node
    // "/dev/hidraw3" cannot be opened: permission is denied (...)"); empty
    // for none.
    static std::string DescribeDeviceAccessProblem(const DeviceAccessProblem& problem);

    // The built-in default version of a firmware image: 5, 3, 0, 0, "00.53".
    static FirmwareVersion GetDefaultFirmwareVersion();

    // Runs for at most the given milliseconds in place of a wait of the
    // engine's (the window's events and painting) and says whether to wait
    // on: false ends the wait early, as the program is about to end.
    using WaitTurn = std::function<bool(std::uint32_t milliseconds)>;
    // How long one turn runs at most: a reply that comes meanwhile is taken
    // within that time.
    static constexpr std::uint32_t kWaitTurnMs = 20;

    // The window's rescan notice: called by a scan that follows a scan which
    // found nothing (not on the first scan of the process). The window installs
    // it to write its "no device found on rescan" text; empty by default.
    static void SetRescanNoticeHook(std::function<void()> hook);

    LUpdateEngineInterface();
    LUpdateEngineInterface(const LUpdateEngineInterface&) = delete;
    LUpdateEngineInterface& operator=(const LUpdateEngineInterface&) = delete;
    // Stops the worker, waiting up to 60000 ms for a running task.
    ~LUpdateEngineInterface() override;

    // The waits this engine makes on the calling thread (the window's, on
    // which its scans and rescans run) run turn instead of blocking: the
    // identity probe's wait for the reply, the waits for the boot loader's
    // replies and the pauses between the looks for it. Waits on other
    // threads (the upload's worker) block as before. Null removes it.
    void SetWaitTurn(WaitTurn turn);

    virtual ZEKRESULT Initialize(const ZEK::WString& commandLine);
    virtual std::int32_t GetDeviceState();
    virtual ZEKRESULT ReservedOperation(std::intptr_t argument);
    // E_FAIL while busy (3, 7, 9); else copies the definitions, clears the
    // selection and moves to state 2.
    virtual ZEKRESULT SetDeviceDefinitions(const ZEK::IArray<DeviceDefinition>& definitions);
    virtual ZEKRESULT ScanForDevices();
    // Rebuilds the found-device list.
    virtual ZEKRESULT ScanAllDefinitions() = 0;
    virtual ZEKRESULT GetFoundDevices(ZEK::IArray<DeviceDefinition>& devices) = 0;
    virtual std::int32_t GetFoundDeviceCount() = 0;
    virtual ZEKRESULT GetDeviceVersion(std::int32_t index, FirmwareVersion& version) = 0;
    virtual ZEKRESULT SelectDevice(std::uint32_t index);
    virtual std::int32_t GetSelectedDeviceIndex();
    virtual ZEKRESULT GetCannotUpdateReason(std::int32_t& reason);
    // The selected device's access problem (DeviceAccessProblem), found by
    // its last probe or upload; kind None when it has none or no device is
    // selected.
    virtual DeviceAccessProblem GetDeviceAccessProblem();
    // Where and by which identifiers devices are looked for, for a line
    // that says that none was found ("no USB device with vendor id 0x1209
    // and product id 0x0001 ... is present").
    virtual std::string DescribeDeviceSearch();
    virtual ZEKRESULT GetDeviceVersionText(ZEK::WString& text);
    virtual ZEKRESULT RescanSelectedDevice() = 0;
    virtual std::int32_t GetUpdateModeEntryKind();
    virtual ZEKRESULT EnterUpdateMode() = 0;
    virtual ZEKRESULT StartEnterUpdateMode();
    virtual bool IsUpdateNeeded();
    virtual std::int32_t ReservedQuery();
    virtual ZEKRESULT StartUpdate();
    // Waits at most milliseconds for the upload's task to end, the rescan
    // after a successful upload included: 0 at once when no upload runs and
    // the worker is idle, 0 once the task ended, E_FAIL on time-out.
    virtual ZEKRESULT WaitForUpdate(std::uint32_t milliseconds);
    // How long a caller that must not go on under a running upload waits
    // for it at once. A slow device can take longer: an unattended run goes
    // on waiting while the upload makes progress
    // (LUpdateProcessor::WaitForUnattendedUpload).
    static constexpr std::uint32_t kLongestUploadMs = 600000;
    virtual ZEKRESULT AbortUpdate() = 0;
    // The update result; with reset, a finished result (2, 3, 4) becomes 0 after reading.
    virtual std::int32_t GetUpdateResult(bool reset);
    // Why the last upload failed or stopped, in words for a person ("block 4
    // of 63: no reply from the device within 2000 ms"); empty from StartUpdate
    // until the upload ends that way. Any thread.
    ZEK::WString GetUpdateFailure();
    // How far the device got with the running or last upload: the blocks
    // it acknowledged and the image's block count, both 0 from StartUpdate
    // until the device accepted the upload's start. Any thread.
    struct UploadProgress {
        std::uint32_t acknowledged = 0;
        std::uint32_t total = 0;
        bool operator==(const UploadProgress&) const = default;
    };
    UploadProgress GetUploadProgress() const;
    // How far the running or last upload has gone with the device. Any thread.
    enum class UploadStage : std::int32_t {
        // From StartUpdate: the image is read and the boot loader asked;
        // nothing that changes the device's firmware has been sent (or the
        // device refused the start, and took nothing).
        Preparing = 0,
        // The device is told to start and takes the blocks: from here on its
        // firmware is being replaced.
        Sending = 1,
        // The finish has been sent: the upload ends as the device answers it,
        // and an abort no longer changes that.
        Finishing = 2,
    };
    UploadStage GetUploadStage() const { return static_cast<UploadStage>(mUploadStage.load()); }
    // What failed in the running or last upload, in kinds a window can word
    // in its own language: what went wrong, and in which step.
    struct UploadFault {
        enum class Kind : std::int32_t {
            // Nothing failed: the upload runs, succeeded, or none ran.
            None = 0,
            // ABORT (or a caller's stop) ended it.
            Aborted,
            // The device did not reply within timeoutMs.
            NoReply,
            // Its reply does not answer the command.
            GarbledReply,
            // The device is gone.
            DeviceGone,
            // A report could not be exchanged for another reason.
            Unreachable,
            // The device answered the start with a refusal.
            StartRefused,
            // The boot loader's HID interface was not found, could not be
            // opened, or another program holds it (DeviceAccessProblem).
            BootLoaderNotFound,
            BootLoaderNotOpened,
            BootLoaderInUse,
            // The firmware image could not be read, is too large for the
            // device, or changed while it was sent.
            ImageUnreadable,
            ImageTooLarge,
            ImageChanged,
            // Told in the engine's words alone (GetUpdateFailure).
            Other,
        };
        // The command the kinds NoReply to Unreachable came with.
        enum class Step : std::int32_t {
            None = 0,
            BootLoaderQuery,
            Start,
            // Data block `block` (from 1) of `blocks`.
            Block,
            BootLoaderQueryAfterLastBlock,
            Finish,
        };
        Kind kind = Kind::None;
        Step step = Step::None;
        std::uint32_t block = 0;
        std::uint32_t blocks = 0;
        std::uint32_t timeoutMs = 0;
        bool operator==(const UploadFault&) const = default;
    };
    // The words of a command's fault ("block 4 of 63: the reply is garbled",
    // "the device refused to start the upload"), as GetUpdateFailure says
    // them; empty for a fault of another kind.
    static std::string DescribeCommandFault(const UploadFault& fault);
    // What the device's firmware is after an upload that did not succeed, as
    // far as the device confirmed it.
    enum class FirmwareCondition : std::int32_t {
        // The device took nothing that changes it: it was not told to start,
        // or it refused the start.
        Untouched = 0,
        // It was told to start and did not confirm the start: it may have
        // begun to replace its firmware.
        StartNotConfirmed,
        // It confirmed some of the blocks (UploadOutcome::progress): its
        // firmware is incomplete.
        Incomplete,
        // It confirmed every block and was not told to finish.
        NotFinished,
        // It confirmed every block and was told to finish, and did not
        // confirm the finish.
        FinishNotConfirmed,
        // It confirmed the finish: the upload succeeded.
        Updated,
    };
    // The running or last upload as the window and the lines for a caller
    // tell it: its result, what failed and in words, how far the device got
    // and what that leaves of its firmware. Any thread.
    struct UploadOutcome {
        std::int32_t result = UpdateResultNone;
        UploadFault fault;
        ZEK::WString failure;
        UploadStage stage = UploadStage::Preparing;
        UploadProgress progress;
        FirmwareCondition firmware = FirmwareCondition::Untouched;
    };
    UploadOutcome GetUploadOutcome();
    // The firmware's condition after an upload that reached stage with
    // progress and did not succeed: the one rule the window and the lines
    // follow.
    static FirmwareCondition GetFirmwareCondition(UploadStage stage, const UploadProgress& progress);
    // The bytes of the image the running or last upload has read while it
    // prepares (the whole image is read before the device is told to
    // start); 0 from StartUpdate. Any thread.
    std::uint64_t GetImageBytesRead() const { return mImageBytesRead.load(); }
    // How the uploads of this engine ended, kept when GetUpdateResult resets
    // the result: the result of the last one that ended (UpdateResultNone
    // before any did), whether any of them succeeded, and how many ended.
    // Any thread.
    std::int32_t GetLastUploadResult() const { return mLastUploadResult.load(); }
    bool HasAnUploadSucceeded() const { return mUploadSucceeded.load(); }
    std::uint32_t GetUploadsEnded() const { return mUploadsEnded.load(); }

    // What makes the file at path unusable as a firmware image ("it does not
    // exist", "it is empty", "it is too large: ...", ...), or an empty text
    // when it can be sent: a regular file that opens for reading and holds
    // at least one byte and no more than the blocks can address. A pipe
    // or a device is refused without being opened (opening a pipe waits for
    // a writer).
    static ZEK::WString GetFirmwareImageProblem(const ZEK::WString& path);

    // A wait in milliseconds that the environment variable `variable` sets:
    // its value when it is decimal digits alone that make 1 to `longest`,
    // else `builtIn`, and a value that is not such a number is named on
    // standard error. Every such variable reads alike (no blanks, no sign).
    static std::uint32_t ReadMillisecondsVariable(const char* variable, std::uint32_t longest, std::uint32_t builtIn);

    // Firmware file.
    virtual std::int32_t GetFirmwareFileState();
    virtual ZEKRESULT SetFirmwareFileWithVersion(const ZEK::WString& path, const FirmwareVersion& version);
    virtual ZEKRESULT SetFirmwareFile(const ZEK::WString& path);
    virtual ZEKRESULT SetFirmwareFileVersion(const FirmwareVersion& version);
    virtual ZEKRESULT GetFirmwareFilePath(ZEK::WString& path);
    virtual ZEKRESULT GetFirmwareFileVersionText(ZEK::WString& text);
    virtual ZEKRESULT GetFirmwareFileVersion(FirmwareVersion& version);
    virtual bool ParseVersionFromFileName();

    // Stores the state when it differs and, unless silent, posts the change.
    virtual void SetDeviceState(std::int32_t state, bool silent = false);
    virtual bool UsesWorkerThread();

    // Posting notifications (only while notifications are enabled).
    virtual void OnUpdateProgress(std::int32_t kind, double fraction, bool estimateTimeRemaining,
                                  std::int32_t secondsRemaining, bool extraFlag, const ZEK::WString& statusText);
    virtual void OnDeviceStateChange(std::int32_t newState, std::int32_t oldState);
    virtual void OnFirmwareFileStateChange(std::int32_t newState, std::int32_t oldState);
    virtual void OnFoundDeviceListChange();
    virtual void OnUpdateCompleted(bool success);

    virtual void SetFirmwareFileState(std::int32_t state);
    virtual bool IsDeviceInUpdateMode(std::int32_t index) = 0;
    virtual ZEKRESULT GetDeviceCannotUpdateReason(std::int32_t index, std::int32_t& reason) = 0;
    // The upload, run on the worker thread.
    virtual ZEKRESULT UpdateFirmware() = 0;

    // The worker's job: task 0 enters update mode, task 1 runs the upload and
    // posts its completion.
    ZEKRESULT Execute(const ZEK::ConstRCPtr<ZEK::LRefCountedObject>& parameters) override;

protected:
    // For derived engines. The update result, selection and abort flag are
    // shared with the worker thread and kept in atomics.
    void SetUpdateResult(std::int32_t result) { mUpdateResult.store(result); }
    // Records why the upload failed or stopped (GetUpdateFailure).
    void SetUpdateFailure(const ZEK::WString& failure);
    // Records how far the device got (GetUploadProgress).
    void SetUploadProgress(std::uint32_t acknowledged, std::uint32_t total);
    // Records how far the upload has gone (GetUploadStage).
    void SetUploadStage(UploadStage stage) { mUploadStage.store(static_cast<std::int32_t>(stage)); }
    // Records how much of the image has been read (GetImageBytesRead).
    void SetImageBytesRead(std::uint64_t bytes) { mImageBytesRead.store(bytes); }
    void SetSelectedIndex(std::int32_t index) { mSelectedIndex.store(index); }
    bool IsAbortRequested() const { return mAbortRequested.load(); }
    void SetAbortRequested(bool abort) { mAbortRequested.store(abort); }
    bool AreNotificationsEnabled() const { return mNotificationsEnabled.load(); }
    // A copy of the definitions (only changed on the user-interface thread).
    const ZEK::Array<DeviceDefinition>& GetDeviceDefinitions() const { return mDeviceDefinitions; }
    // Waits of the engine's probes. On the thread SetWaitTurn named they run
    // its turn, in turns of at most kWaitTurnMs; elsewhere they block.
    // The turn for the calling thread; empty on any other.
    WaitTurn GetWaitTurn() const;
    // Pauses milliseconds; false when the turn ended the pause early.
    bool Pause(std::uint32_t milliseconds) const;
    // Waits at most milliseconds for light to be set.
    enum class WaitEnd { Set, TimedOut, Ended };
    WaitEnd WaitForLight(const ZEK::TrafficLight& light, std::uint32_t milliseconds) const;
    // Whether a turn ended a wait since ClearWaitEnded: the probe under way
    // was cut short (the program is about to end), and what it found is not
    // to be taken.
    bool IsWaitEnded() const { return mWaitEnded.load(); }
    void ClearWaitEnded() { mWaitEnded.store(false); }
    void NoteWaitEnded() const { mWaitEnded.store(true); }
    // Records what failed (GetUploadOutcome), with its words
    // (GetUpdateFailure): those of DescribeCommandFault when why is empty.
    void SetUploadFault(const UploadFault& fault, const ZEK::WString& why = ZEK::WString());
    // Stops the worker, waiting up to 60000 ms. A derived engine calls this
    // first in its destructor, so that no task runs on a half-destroyed engine.
    void StopWorker();

private:
    std::atomic<bool> mNotificationsEnabled{true};
    ZEK::RetriggerableThreader mWorker;
    ZEK::ConstRCPtr<ZEK::LEvent> mCompletionEvent;
    std::atomic<std::int32_t> mDeviceState{DeviceStateNoDeviceDefined};
    ZEK::Array<DeviceDefinition> mDeviceDefinitions;
    std::atomic<std::int32_t> mSelectedIndex{-1};
    std::atomic<std::int32_t> mUpdateResult{UpdateResultNone};
    std::atomic<bool> mAbortRequested{false};
    // Guards the failure text and its fault, written by the worker.
    mutable std::mutex mUpdateFailureLock;
    ZEK::WString mUpdateFailure;
    UploadFault mUploadFault;
    // The turn of the waits on the thread that set it.
    mutable std::mutex mWaitTurnLock;
    WaitTurn mWaitTurn;
    std::thread::id mWaitTurnThread;
    mutable std::atomic<bool> mWaitEnded{false};
    // Acknowledged blocks in the low half, the block count in the high half:
    // read as one.
    std::atomic<std::uint64_t> mUploadProgress{0};
    std::atomic<std::int32_t> mUploadStage{static_cast<std::int32_t>(UploadStage::Preparing)};
    std::atomic<std::uint64_t> mImageBytesRead{0};
    // Written by the worker as an upload ends, before its completion is told.
    std::atomic<std::int32_t> mLastUploadResult{UpdateResultNone};
    std::atomic<bool> mUploadSucceeded{false};
    std::atomic<std::uint32_t> mUploadsEnded{0};
    bool mUsesWorkerThread = false;
    std::atomic<std::int32_t> mFirmwareFileState{FileStateNoFileDefined};
    // Guards the path and version, which the worker reads during an upload.
    std::mutex mFirmwareFileLock;
    ZEK::WString mFirmwareFilePath;
    FirmwareVersion mFirmwareFileVersion;
};

using UpdateEngineInterfaceRCPtr = ZEK::RCPtr<LUpdateEngineInterface>;
using ConstUpdateEngineInterfaceRCPtr = ZEK::ConstRCPtr<LUpdateEngineInterface>;
