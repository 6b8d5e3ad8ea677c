// A scripted engine over the engine interface, and a recorder of the
// notifications the engine posts to the default centre.
#pragma once

#include "Panel/Engine/UpdateEngineInterface.h"
#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/Notification/NotificationDistributor.h"
#include "ZEKFramework/Threading/Event.h"

#include <atomic>
#include <string>
#include <vector>

class FakeEngine : public LUpdateEngineInterface {
public:
    struct Device {
        bool inUpdateMode = false;
        std::int32_t reason = CannotUpdateNoReason;
        std::uint32_t version[4] = {0, 0, 0, 0};
    };

    ~FakeEngine() override { StopWorker(); }

    // Set before scanning.
    std::vector<Device> present;
    ZEKRESULT scanResult = S_OK;
    ZEKRESULT initializeResult = S_OK;
    // Entering update mode moves to 8 when set, else to 7 (waiting for the user).
    bool entersUpdateMode = false;
    // The upload: its result (E_ABORT: it ends aborted), the failure text
    // of a failed one, and a gate it waits on when set.
    ZEKRESULT uploadResult = S_OK;
    ZEK::WString failure;
    ZEK::ConstRCPtr<ZEK::LEvent> uploadGate;
    // How far the upload went and the device got, set as the upload begins
    // (once the finish was sent, an abort no longer stops it); whether an
    // abort opens the gate (else the upload stays held until the test opens
    // it). By default the device confirmed the start and the first of 9
    // blocks.
    UploadStage stage = UploadStage::Sending;
    UploadProgress progress{1, 9};
    bool abortOpensGate = false;
    // The image takes this many of the watcher's looks (WaitForUpdate calls)
    // to read, each look finding another piece read; meanwhile nothing is
    // sent, and an abort ends the upload before the device is told to start.
    std::atomic<int> readingLooks{0};
    std::atomic<int> uploads{0};
    std::atomic<int> aborts{0};
    int scans = 0;

    ZEKRESULT Initialize(const ZEK::WString&) override { return initializeResult; }

    ZEKRESULT ScanAllDefinitions() override
    {
        ++scans;
        found = present;
        return scanResult;
    }
    ZEKRESULT GetFoundDevices(ZEK::IArray<DeviceDefinition>& devices) override
    {
        devices.SetCount(static_cast<std::uint32_t>(found.size()));
        return S_OK;
    }
    std::int32_t GetFoundDeviceCount() override { return static_cast<std::int32_t>(found.size()); }
    ZEKRESULT GetDeviceVersion(std::int32_t index, FirmwareVersion& version) override
    {
        if (index < 0 || index >= GetFoundDeviceCount()) {
            return E_FAIL;
        }
        const Device& d = found[static_cast<std::size_t>(index)];
        version.Major = d.version[0];
        version.Minor = d.version[1];
        version.Third = d.version[2];
        version.Fourth = d.version[3];
        version.Text = ZEK::WString::Format(u"0%d.%d", static_cast<int>(d.version[0]), static_cast<int>(d.version[1]));
        return S_OK;
    }
    ZEKRESULT RescanSelectedDevice() override { return S_OK; }
    ZEKRESULT EnterUpdateMode() override
    {
        SetDeviceState(DeviceStateTransitioningToUpdateMode);
        if (entersUpdateMode) {
            SetDeviceState(DeviceStateInUpdateMode);
        }
        return S_OK;
    }
    ZEKRESULT AbortUpdate() override
    {
        ++aborts;
        SetAbortRequested(true);
        readingDone.Set();
        if (abortOpensGate && uploadGate) {
            uploadGate->Set();
        }
        return S_OK;
    }
    ZEKRESULT WaitForUpdate(std::uint32_t milliseconds) override
    {
        if (readingLooks.load() > 0) {
            SetImageBytesRead(GetImageBytesRead() + kReadingPiece);
            if (--readingLooks == 0) {
                readingDone.Set();
            }
        }
        return LUpdateEngineInterface::WaitForUpdate(milliseconds);
    }
    bool IsDeviceInUpdateMode(std::int32_t index) override
    {
        return index >= 0 && index < GetFoundDeviceCount() && found[static_cast<std::size_t>(index)].inUpdateMode;
    }
    ZEKRESULT GetDeviceCannotUpdateReason(std::int32_t index, std::int32_t& reason) override
    {
        reason = CannotUpdateNoReason;
        if (index < 0 || index >= GetFoundDeviceCount()) {
            return E_FAIL;
        }
        reason = found[static_cast<std::size_t>(index)].reason;
        return S_OK;
    }
    ZEKRESULT UpdateFirmware() override
    {
        SetUpdateResult(UpdateResultRunning);
        ++uploads;
        if (readingLooks.load() > 0) {
            readingDone.Wait(ZEK::INFINITE);
        }
        const bool read = readingLooks.load() == 0;
        if (read) {
            SetUploadStage(stage);
            SetUploadProgress(progress.acknowledged, progress.total);
            if (uploadGate) {
                uploadGate->Wait(ZEK::INFINITE);
            }
        }
        if ((IsAbortRequested() && (!read || stage != UploadStage::Finishing)) || uploadResult == E_ABORT) {
            SetUpdateResult(UpdateResultAborted);
            SetDeviceState(DeviceStateInUpdateMode);
            return E_ABORT;
        }
        if (FAILED(uploadResult)) {
            SetUpdateFailure(failure);
            SetUpdateResult(UpdateResultFailed);
            SetDeviceState(DeviceStateCannotUpdate);
            return uploadResult;
        }
        SetUpdateResult(UpdateResultSucceeded);
        SetDeviceState(DeviceStateNotInUpdateMode);
        return S_OK;
    }

    // Exposed for tests.
    using LUpdateEngineInterface::GetDeviceDefinitions;
    using LUpdateEngineInterface::SetUpdateResult;
    using LUpdateEngineInterface::StopWorker;

private:
    static constexpr std::uint64_t kReadingPiece = 65536;

    std::vector<Device> found;
    // Set by the last piece read or an abort.
    ZEK::Event readingDone{false};
};

// Records what the engine posted to the default centre, delivered by Drain.
class NotificationRecorder : public ZEK::LNotificationReceiver {
public:
    struct Entry {
        std::u16string id;
        ZEK::ConstRCPtr<ZEK::LRefCountedObject> data;
    };

    void ReceiveNotification(const ZEK::ConstRCPtr<ZEK::LNotificationDistributor>&,
                             const ZEK::ConstRCPtr<ZEK::LNotification>& notification) override
    {
        entries.push_back({std::u16string(notification->GetID()), notification->GetData()});
    }
    ZEKRESULT UnregisterForNotification(const ZEK::ConstRCPtr<ZEK::LNotificationDistributor>&,
                                        ZEK::NotificationID) override
    {
        return S_OK;
    }

    std::vector<Entry> entries;
};

// Registers a recorder for the engine's five notifications while it lives.
class RecorderScope {
public:
    RecorderScope()
        : center(ZEK::LNotificationCenterManager::GetDefaultNotificationCenter()), recorder(new NotificationRecorder())
    {
        center->DiscardQueued();
        for (const char16_t* id :
             {NID_FIRMWARE_UPDATE_PROGRESS, NID_DEVICE_STATE_CHANGE, NID_FIRMWARE_FILE_STATE_CHANGE,
              NID_FOUND_DEVICE_LIST_CHANGE, NID_FIRMWARE_UPDATE_COMPLETED}) {
            center->RegisterClient(ZEK::ConstRCPtr<ZEK::LNotificationReceiver>(recorder.Get()), id, 0);
        }
    }
    ~RecorderScope()
    {
        center->DiscardQueued();
        center->UnregisterClientFromAll(ZEK::ConstRCPtr<ZEK::LNotificationReceiver>(recorder.Get()));
    }

    // Delivers what is queued and returns everything recorded so far.
    const std::vector<NotificationRecorder::Entry>& Drain()
    {
        center->DispatchQueued(false);
        return recorder->entries;
    }

    ZEK::RCPtr<ZEK::LNotificationCenter> center;
    ZEK::RCPtr<NotificationRecorder> recorder;
};
