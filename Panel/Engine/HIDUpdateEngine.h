// The USB side of the update engine: finds devices among the present USB
// devices by their identifiers, keeps the list of found devices, opens a
// device's HID interface while its boot loader runs and exchanges reports
// with it. Probing a device and the upload itself are refined by the
// concrete engine.
#pragma once

#include "Panel/Engine/UpdateEngineInterface.h"
#include "Platform/Devices/UsbHid.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

class LHIDUpdateEngine : public LUpdateEngineInterface {
public:
    // A found device: its definition, the version it reported, whether the
    // last probe found it running its boot loader, and why it cannot be
    // updated (CannotUpdateReason).
    class DeviceDefinitionEx : public DeviceDefinition {
    public:
        DeviceDefinitionEx() = default;
        explicit DeviceDefinitionEx(const DeviceDefinition& definition) : DeviceDefinition(definition) {}
        DeviceDefinitionEx(const DeviceDefinitionEx&) = default;
        DeviceDefinitionEx& operator=(const DeviceDefinitionEx&) = default;
        virtual ~DeviceDefinitionEx() = default;

        FirmwareVersion DeviceVersion;
        bool FoundInUpdateMode = false;
        std::int32_t CannotUpdateReason = CannotUpdateNoReason;
        // Found there, but not to be talked to: why (its reason is then a
        // device access failure).
        DeviceAccessProblem AccessProblem;
    };

    // Keeps the device's HID interface open for its lifetime, and with it the
    // lock of its node that keeps every other program away from the boot
    // loader. Scopes nest: only the outermost opens and closes the interface.
    class DeviceOpenScope {
    public:
        explicit DeviceOpenScope(LHIDUpdateEngine& engine);
        ~DeviceOpenScope();
        DeviceOpenScope(const DeviceOpenScope&) = delete;
        DeviceOpenScope& operator=(const DeviceOpenScope&) = delete;

        bool IsOpen() const { return mOpen; }
        // Why a scope is not open: ZEK::Platform::kResultDeviceBusy while
        // another program has the interface open,
        // ZEK::Platform::kResultAccessDenied when this user may not open its
        // node, else E_FAIL.
        ZEKRESULT GetOpenFailure() const { return mFailure.result; }
        // The same with the node and the system's error number.
        const ZEK::Platform::HidOpenFailure& GetOpenFailureDetails() const { return mFailure; }

    private:
        LHIDUpdateEngine& mEngine;
        bool mOpen = false;
        ZEK::Platform::HidOpenFailure mFailure;
    };

    // A HID report carries at most this many bytes after its report id.
    static constexpr std::uint32_t kMaxReportData = 64;
    // Attempts of OpenDeviceWithRetries and the pause between them.
    static constexpr int kOpenAttempts = 10;
    static constexpr int kOpenRetryDelayMs = 500;

    LHIDUpdateEngine();
    ~LHIDUpdateEngine() override;

    // Fails when HID devices cannot be reached on this system.
    ZEKRESULT Initialize(const ZEK::WString& commandLine) override;
    ZEKRESULT ScanAllDefinitions() override;
    ZEKRESULT GetFoundDevices(ZEK::IArray<DeviceDefinition>& devices) override;
    std::int32_t GetFoundDeviceCount() override;
    ZEKRESULT GetDeviceVersion(std::int32_t index, FirmwareVersion& version) override;
    ZEKRESULT RescanSelectedDevice() override;
    // Nothing is sent: the person switches the device by hand.
    ZEKRESULT EnterUpdateMode() override;
    ZEKRESULT AbortUpdate() override;
    bool IsDeviceInUpdateMode(std::int32_t index) override;
    ZEKRESULT GetDeviceCannotUpdateReason(std::int32_t index, std::int32_t& reason) override;
    DeviceAccessProblem GetDeviceAccessProblem() override;
    // The record-file upload (RecordFileUpload.cpp).
    ZEKRESULT UpdateFirmware() override;

    // Looks for the record's device and fills its found-in-update-mode flag.
    // The base form walks the present USB devices: a normal-mode match wins
    // over an update-mode match.
    virtual ZEKRESULT ScanDefinition(DeviceDefinitionEx& record);

    // Finds the record's HID interface, up to 10 tries 500 ms apart while no
    // abort is requested.
    ZEKRESULT OpenDeviceWithRetries(const DeviceDefinitionEx& record, ZEK::WString& path);
    // The first HID interface with the record's update-mode identifiers.
    ZEKRESULT FindHidDevicePath(const DeviceDefinitionEx& record, ZEK::WString& path);
    // The four hexadecimal digits after "VID_" and "PID_" (any case); 0 when absent.
    static void ParseVidPid(const ZEK::WString& path, std::int32_t& vendorId, std::int32_t& productId);
    // One output report (report id 0, then the request) and one input report,
    // each bounded by timeoutMs; copies replyLength bytes of the reply. A
    // failed report passes on the device's result (Platform's
    // kResultTimedOut or kResultDeviceGone, else E_FAIL).
    ZEKRESULT ExchangeReport(const std::uint8_t* request, std::uint32_t requestLength, std::uint8_t* reply,
                             std::uint32_t replyLength, std::uint32_t timeoutMs);
    // Posts the progress done / total (1.0 once done reaches total).
    void ReportProgress(std::uint32_t total, std::uint32_t done);

    // Record-file upload (RecordFileUpload.cpp). Longest line read, without
    // its terminator; buffers for ReadRecordLine hold one character more.
    static constexpr std::uint32_t kMaxRecordLine = 767;
    // At most this many data bytes travel in one "7" or "9" frame.
    static constexpr std::uint32_t kMaxFrameData = 53;
    // The next line of the record file without its line break: 0 with a line,
    // 1 when no further line can be read, E_FAIL when no file is open.
    ZEKRESULT ReadRecordLine(std::uint32_t& length, char* buffer);
    // Hexadecimal pairs to bytes (other characters count as 0); E_FAIL for an
    // odd count. bytes holds count / 2 bytes.
    static ZEKRESULT DecodeHex(std::uint32_t count, const char* characters, std::uint32_t& byteCount,
                               std::uint8_t* bytes);
    // The frame check value of the current check mode.
    std::uint16_t ComputeCheckValue(const std::uint8_t* bytes, std::uint32_t count) const;
    // A framed command: 0x01, command, payload length, payload, check value, 0x17.
    void BuildFrame(char command, const std::uint8_t* payload, std::uint32_t count, std::uint8_t* frame,
                    std::uint32_t& frameLength) const;
    void BuildDataFrame(const std::uint8_t* data, std::uint32_t count, std::uint8_t* frame, std::uint32_t& frameLength,
                        std::uint32_t& replyLength) const;
    void BuildWriteFrame(std::uint32_t area, std::uint32_t address, const std::uint8_t* data, std::uint32_t count,
                         std::uint8_t* frame, std::uint32_t& frameLength, std::uint32_t& replyLength) const;
    // Asks the area's limits once per upload; 0 when the address lies within them.
    ZEKRESULT CheckAddress(std::uint32_t area, std::uint32_t address);
    ZEKRESULT WriteBlock(std::uint32_t area, std::uint32_t address, const std::uint8_t* data, std::uint32_t count);
    void ReportLineProgress();
    void SetCheckMode(std::int32_t mode) { mCheckMode = mode; }

    const ZEK::WString& GetDevicePath() const { return mDevicePath; }
    bool IsDeviceOpen() const { return mDevice != nullptr; }

protected:
    // Ends an upload the user aborted: result aborted, the device back in its
    // boot loader state, and the abort flag cleared (a flag left set would make
    // every later HID probe give up at once, so the rescans would lose the
    // device); the failure text is why (that it was aborted, unless said
    // otherwise). Returns E_ABORT.
    ZEKRESULT EndAbortedUpload(const ZEK::WString& why = ZEK::WString(u"the upload was aborted"));
    // The found-device records are shared: the worker's upload and the
    // rescan after it write them while the window may read them. They are
    // reached only through copies made under their lock; a probe works on a
    // copy and stores it back, so that no lock is held while it waits.
    // A copy of the record at index; false when there is none.
    bool CopyFoundDevice(std::int32_t index, DeviceDefinitionEx& record) const;
    // Stores the record at index; nothing when the index is out of range.
    void StoreFoundDevice(std::int32_t index, const DeviceDefinitionEx& record);
    // Sets the reason of the record at index; nothing when there is none.
    void SetFoundDeviceCannotUpdateReason(std::int32_t index, std::int32_t reason);
    // Sets the access problem of the record at index; nothing when there is none.
    void SetFoundDeviceAccessProblem(std::int32_t index, const DeviceAccessProblem& problem);

    std::unique_ptr<ZEK::Platform::HidDevice> mDevice;
    ZEK::WString mDevicePath;
    std::int32_t mOpenCount = 0;
    std::FILE* mRecordFile = nullptr;
    std::int32_t mCheckMode = 0;
    std::uint32_t mAddressLimits[4] = {0, 0, 0, 0};
    double mLinesRemaining = 0;
    double mLinesTotal = 0;
    DeviceDefinitionEx mCurrentDevice;

private:
    // Writes one output report and reads nothing (the end frame).
    ZEKRESULT WriteReportOnly(const std::uint8_t* request, std::uint32_t requestLength, std::uint32_t timeoutMs);
    // Sends a frame and checks the reply's fixed bytes.
    ZEKRESULT ExchangeFrame(const std::uint8_t* frame, std::uint32_t frameLength, std::uint8_t* reply,
                            std::uint32_t replyLength);
    // Ends a failed record upload: update result 2, the reason of the record
    // at index (when there is one; the device cannot be reached unless said
    // otherwise), state 5.
    ZEKRESULT FailRecordUpload(std::int32_t index, std::int32_t reason = CannotUpdateDeviceAccessFailure);
    void CloseRecordFile();

    mutable std::mutex mFoundDevicesLock;
    ZEK::Array<DeviceDefinitionEx> mFoundDevices;
};
