// The identity probe of LTavikMorvexHIDEngine: in normal mode the device
// answers the MIDI universal identity request on its own MIDI ports.
#include "Panel/Engine/TavikMorvexHIDEngine.h"

#include "Midi/MidiCommInterface.h"
#include "ZEKFramework/Utilities/Storage/Array.h"

#include <array>
#include <mutex>

using ZEK::ConstRCPtr;
using ZEK::WString;

namespace {

// Universal non-real-time identity request to every device.
constexpr std::array<std::uint8_t, 6> kIdentityRequest = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
// The reply accepted: exactly 37 bytes, starting F0 7E 7F 06 02; bytes 13 and
// 14 carry the firmware version.
constexpr std::array<std::uint8_t, 5> kIdentityReplyStart = {0xF0, 0x7E, 0x7F, 0x06, 0x02};
constexpr std::uint32_t kIdentityReplySize = 37;
constexpr std::uint32_t kIdentityVersionAt = 13;

} // namespace

std::uint32_t LTavikMorvexHIDEngine::GetIdentityReplyTimeoutMs() const
{
    // Read once, so that a bad value is named once.
    static const std::uint32_t timeoutMs = ReadMillisecondsVariable(
        kIdentityReplyTimeoutVariable, kLongestIdentityReplyTimeoutMs, kIdentityReplyTimeoutMs);
    return timeoutMs;
}

ZEKRESULT LTavikMorvexHIDEngine::ProbeNormalMode(DeviceDefinitionEx& record)
{
    ConstRCPtr<ZEK::LMidiCommInterface> midiRCPtr = ZEK::LMidiCommInterface::GetInstance();
    if (!midiRCPtr) {
        return E_FAIL;
    }
    ZEK::RCPtr<ZEK::LMidiCommInterface> midi(ZEK::ConstCastRCPtr(midiRCPtr));

    // A port that cannot be opened stays null.
    ConstRCPtr<ZEK::LRefCountedObject> inputPortRCPtr;
    ConstRCPtr<ZEK::LRefCountedObject> outputPortRCPtr;
    midi->OpenInputPort(WString(kMidiPortName), inputPortRCPtr, false);
    midi->OpenOutputPort(WString(kMidiPortName), outputPortRCPtr, false);
    // Without an output port no request goes out, so no reply can come:
    // waiting for one would only hold the scan (a device in its boot loader
    // has no MIDI ports).
    if (!outputPortRCPtr) {
        return E_FAIL;
    }

    const ConstRCPtr<ZEK::LNotificationHandler<LTavikMorvexHIDEngine>> handlerRCPtr(
        new ZEK::LNotificationHandler<LTavikMorvexHIDEngine>(this));
    {
        std::lock_guard<std::mutex> lock(mReplyLock);
        mNotificationHandlerRCPtr = handlerRCPtr;
    }
    const ConstRCPtr<ZEK::LNotificationDistributor> distributorRCPtr(midiRCPtr);
    if (FAILED(handlerRCPtr->RegisterForNotification(&LTavikMorvexHIDEngine::OnMidiDataCaptured, distributorRCPtr,
                                                     ZEK::kMidiDataCapturedID))) {
        return E_FAIL;
    }

    mReplyReceived.Reset();
    ZEK::Array<signed char> request;
    for (const std::uint8_t b : kIdentityRequest) {
        request.Add(static_cast<signed char>(b));
    }
    // A request that did not go out (the device left meanwhile) gets no
    // reply either.
    const bool sent = SUCCEEDED(midi->SendBytes(outputPortRCPtr, request));
    // On the window's thread the window runs while the reply is awaited.
    const bool answered = sent && WaitForLight(mReplyReceived, GetIdentityReplyTimeoutMs()) == WaitEnd::Set;
    if (answered) {
        std::lock_guard<std::mutex> lock(mReplyLock);
        record.DeviceVersion = mReplyVersion;
    }

    UnregisterForNotification(distributorRCPtr, ZEK::LNotification::RegisterNotificationID(ZEK::kMidiDataCapturedID));
    if (answered) {
        return S_OK;
    }
    // The port is there and took the request: the device is there, silent.
    return sent ? ZEK::Platform::kResultTimedOut : E_FAIL;
}

ZEKRESULT LTavikMorvexHIDEngine::OnMidiDataCaptured(
    const ConstRCPtr<ZEK::LNotificationDistributor>& /*distributorRCPtr*/,
    const ConstRCPtr<ZEK::LNotification>& notificationRCPtr)
{
    if (!notificationRCPtr) {
        return S_OK;
    }
    const auto captureRCPtr = ConstRCPtr<ZEK::LMidiCaptureNotificationData>::DynamicCast(notificationRCPtr->GetData());
    if (!captureRCPtr) {
        return S_OK;
    }
    const auto& bytes = captureRCPtr->mData;
    if (bytes.GetCount() != kIdentityReplySize) {
        return S_OK;
    }
    for (std::uint32_t i = 0; i < kIdentityReplyStart.size(); ++i) {
        if (static_cast<std::uint8_t>(*bytes.GetAt(i)) != kIdentityReplyStart[i]) {
            return S_OK;
        }
    }
    FirmwareVersion version;
    MakeVersion(static_cast<std::uint8_t>(*bytes.GetAt(kIdentityVersionAt)),
                static_cast<std::uint8_t>(*bytes.GetAt(kIdentityVersionAt + 1)), 0, 0, version);
    {
        std::lock_guard<std::mutex> lock(mReplyLock);
        mReplyVersion = version;
    }
    mReplyReceived.Set();
    return S_OK;
}

void LTavikMorvexHIDEngine::ReceiveNotification(const ConstRCPtr<ZEK::LNotificationDistributor>& distributorRCPtr,
                                                const ConstRCPtr<ZEK::LNotification>& notificationRCPtr)
{
    ConstRCPtr<ZEK::LNotificationHandler<LTavikMorvexHIDEngine>> handlerRCPtr;
    {
        std::lock_guard<std::mutex> lock(mReplyLock);
        handlerRCPtr = mNotificationHandlerRCPtr;
    }
    if (handlerRCPtr) {
        handlerRCPtr->HandleNotification(distributorRCPtr, notificationRCPtr);
    }
}

ZEKRESULT LTavikMorvexHIDEngine::UnregisterForNotification(
    const ConstRCPtr<ZEK::LNotificationDistributor>& distributorRCPtr, ZEK::NotificationID id)
{
    ConstRCPtr<ZEK::LNotificationHandler<LTavikMorvexHIDEngine>> handlerRCPtr;
    {
        std::lock_guard<std::mutex> lock(mReplyLock);
        handlerRCPtr = mNotificationHandlerRCPtr;
    }
    if (handlerRCPtr) {
        handlerRCPtr->RemoveNotificationHandler(distributorRCPtr, id);
    }
    return LNotificationClient::UnregisterForNotification(distributorRCPtr, id);
}
