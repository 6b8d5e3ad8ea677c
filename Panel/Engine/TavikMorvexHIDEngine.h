// The engine of the device this program updates. In normal mode the device is
// a USB device that answers the MIDI identity request; while its boot loader
// runs it answers 32-byte command packets in HID reports. The engine tells
// the two modes apart, reads the device's version, uploads the image in
// 16-byte blocks and finds the device again after it restarted.
#pragma once

#include "Panel/Engine/HIDUpdateEngine.h"
#include "ZEKFramework/Notification/Notification.h"
#include "ZEKFramework/Notification/NotificationDistributor.h"
#include "ZEKFramework/Notification/NotificationHandler.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/Threading/Event.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class LTavikMorvexHIDEngine : public LHIDUpdateEngine, public ZEK::LNotificationClient {
public:
    // The name of the device's MIDI input and output ports.
    static constexpr const char16_t* kMidiPortName = u"TAVIK Morvex DOVRA";
    // How long the identity probe waits for the reply, unless the environment
    // variable kIdentityReplyTimeoutVariable gives another number of
    // milliseconds (from 1 to kLongestIdentityReplyTimeoutMs): tests lengthen
    // it so that a loaded machine, which may hold the reply back on its way
    // through the MIDI layer's threads, cannot make an answering device look
    // silent.
    static constexpr std::uint32_t kIdentityReplyTimeoutMs = 1000;
    static constexpr const char* kIdentityReplyTimeoutVariable = "UPDATER_IDENTITY_REPLY_MS";
    static constexpr std::uint32_t kLongestIdentityReplyTimeoutMs = 60000;
    // SendCommand's result for a reply that does not answer the command.
    static constexpr ZEKRESULT kResultUnexpectedReply = static_cast<ZEKRESULT>(0x8000FFFFu);
    // Probes of the rescan after an upload, and the pause after each failed one.
    static constexpr int kRescanAttempts = 10;
    static constexpr int kRescanDelayMs = 1000;

    static ZEK::ConstRCPtr<LTavikMorvexHIDEngine> Create();
    // The same new engine, as the interface the update processor keeps.
    static ZEK::ConstRCPtr<LUpdateEngineInterface> CreateEngine();

    // A version from four numbers the device reported: a pair of 15s (an
    // unprogrammed value) counts as 0, 0; the text is "0" "0." then the first
    // two numbers in decimal (5, 3 gives "00.53").
    static void MakeVersion(std::uint32_t p1, std::uint32_t p2, std::uint32_t p3, std::uint32_t p4,
                            FirmwareVersion& version);

    ~LTavikMorvexHIDEngine() override;

    // A device found in its boot loader reports 00.00.
    ZEKRESULT GetDeviceVersion(std::int32_t index, FirmwareVersion& version) override;
    // The block upload.
    ZEKRESULT UpdateFirmware() override;
    ZEKRESULT ScanDefinition(DeviceDefinitionEx& record) override;
    // The identifiers, and the port and interface a found device is asked through.
    std::string DescribeDeviceSearch() override;

    // Probes the record's device, present with its normal-mode or its
    // update-mode identifiers, over MIDI and HID in the order the last
    // probes suggest; afterUpdate probes MIDI only. A device that is there
    // but cannot be talked to (its node may not be opened, its port does
    // not answer) is found with its access problem and reason.
    virtual ZEKRESULT ProbeDefinition(DeviceDefinitionEx& record, bool afterUpdate);
    // Finds the device again after an upload: up to 10 probes one second apart.
    virtual ZEKRESULT RescanAfterUpdate();

    // The boot loader's query: its version in the reply's bytes 6 and 4.
    // Either output may be null.
    ZEKRESULT QueryBootLoader(std::uint8_t* byte6, std::uint8_t* byte4);
    // The device in its boot loader: opens its HID interface and queries it.
    // A node this user may not open leaves the device found, with that
    // problem (S_OK).
    ZEKRESULT ProbeUpdateMode(DeviceDefinitionEx& record);
    // The device in normal mode: the MIDI identity request and reply.
    // ZEK::Platform::kResultTimedOut when the request went out through the
    // device's port and no reply came within the wait.
    ZEKRESULT ProbeNormalMode(DeviceDefinitionEx& record);
    // The handler of "NID_MIDI_DATA_CAPTURED" during a probe.
    ZEKRESULT OnMidiDataCaptured(const ZEK::ConstRCPtr<ZEK::LNotificationDistributor>& distributorRCPtr,
                                 const ZEK::ConstRCPtr<ZEK::LNotification>& notificationRCPtr);

    void ReceiveNotification(const ZEK::ConstRCPtr<ZEK::LNotificationDistributor>& distributorRCPtr,
                             const ZEK::ConstRCPtr<ZEK::LNotification>& notificationRCPtr) override;
    ZEKRESULT UnregisterForNotification(const ZEK::ConstRCPtr<ZEK::LNotificationDistributor>& distributorRCPtr,
                                        ZEK::NotificationID id) override;
    // Leaves every distributor, then the usual test.
    ZEKRESULT ReleaseCircularReferences() override;

    const ZEK::ConstRCPtr<ZEK::LNotificationHandler<LTavikMorvexHIDEngine>>& GetNotificationHandler() const
    {
        return mNotificationHandlerRCPtr;
    }
    bool GetLastFoundInUpdateMode() const { return mLastFoundInUpdateMode.load(); }

protected:
    LTavikMorvexHIDEngine();

    // How long the identity probe waits for the reply: kIdentityReplyTimeoutMs
    // or the environment's number, read once per process; a bad value is
    // named on standard error then.
    virtual std::uint32_t GetIdentityReplyTimeoutMs() const;

private:
    // Sends one command packet and reads its reply; kResultUnexpectedReply
    // when the reply is not the command's, the report's failure when one
    // failed.
    ZEKRESULT SendCommand(const std::uint8_t* packet, std::uint32_t timeoutMs, std::uint8_t* reply);
    // Ends a failed upload: update result 2, the reason of the record at
    // index (when there is one; the device cannot be reached unless said
    // otherwise), state 5, and what failed: fault, in words why (the
    // fault's own words when why is empty).
    ZEKRESULT FailUpdate(std::int32_t index, ZEKRESULT failure, const UploadFault& fault,
                         const std::string& why = std::string(), std::int32_t reason = CannotUpdateDeviceAccessFailure);

    ZEK::ConstRCPtr<ZEK::LNotificationHandler<LTavikMorvexHIDEngine>> mNotificationHandlerRCPtr;
    ZEK::TrafficLight mReplyReceived;
    // Written on the MIDI delivery thread before the light is set, read by
    // the probe after it saw the light.
    FirmwareVersion mReplyVersion;
    std::mutex mReplyLock;
    std::atomic<bool> mLastFoundInUpdateMode{false};
};

using TavikMorvexHIDEngineRCPtr = ZEK::RCPtr<LTavikMorvexHIDEngine>;
using ConstTavikMorvexHIDEngineRCPtr = ZEK::ConstRCPtr<LTavikMorvexHIDEngine>;
