// The MIDI layer's shared object: a notification distributor that opens the
// system's MIDI ports by name, sends to them and hands every captured message
// to its clients as "NID_MIDI_DATA_CAPTURED" on the capture pool's thread
// ("MidiCommBaseThreadPool"), optionally also posting it to a notification
// centre. Clients may install a filter that decides which captures they get.
#pragma once

#include "ZEKFramework/Notification/NotificationCenter.h"
#include "ZEKFramework/Notification/NotificationDistributor.h"
#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Threading/Mutex.h"
#include "ZEKFramework/Threading/RetriggerableThreader.h"
#include "ZEKFramework/Threading/ThreadPool.h"
#include "ZEKFramework/Threading/ThreadWorker.h"
#include "ZEKFramework/Utilities/ObjectPool.h"
#include "ZEKFramework/Utilities/Storage/Array.h"
#include "ZEKFramework/Utilities/Storage/Buffer.h"
#include "ZEKFramework/Utilities/Storage/String.h"
#include "ZEKFramework/Utilities/Storage/StringArray.h"

#include <cstdint>

namespace ZEK {

// The notification ids of the MIDI object.
inline constexpr const WChar* kMidiDataCapturedID = u"NID_MIDI_DATA_CAPTURED";
inline constexpr const WChar* kMidiInputConnectionStatusChangedID = u"NID_MIDI_INPUT_CONNECTION_STATUS_CHANGED";
inline constexpr const WChar* kMidiOutputConnectionStatusChangedID = u"NID_MIDI_OUTPUT_CONNECTION_STATUS_CHANGED";

// Decides which captures one client receives. Implementations must provide
// CreateCopy: the MIDI object keeps and hands out private copies only.
class LIMidiFilter : public virtual LRefCountedObject {
public:
    // True when the client may receive the captured bytes.
    virtual bool Accept(const signed char* data, std::int32_t count) const = 0;
};

// The data of "NID_MIDI_DATA_CAPTURED": one short message, or one whole
// system-exclusive message from F0 to F7. Objects come from a process-wide
// reuse pool; up to 4 bytes are kept inside the object.
class LMidiCaptureNotificationData : public LRefCountedObject,
                                     public PooledObject<LMidiCaptureNotificationData, 16, true> {
public:
    // A pooled object with source and device name set, no bytes and time stamp 0.
    static ConstRCPtr<LMidiCaptureNotificationData> Create(const LRefCountedObject* source, const WString& deviceName);

    // Appends count bytes to mData.
    void AppendData(const signed char* data, std::uint32_t count);

    // The input port that produced the capture; valid only while that port lives.
    const LRefCountedObject* mSource = nullptr;
    ArrayBufferM<signed char, 4, 1, 0, 1, 8, &GetSystemAllocator> mData;
    // Milliseconds since capture was started for a short message; 0 for
    // system-exclusive data.
    std::uint32_t mTimeStamp = 0;
    // The system's name of the input device.
    WString mDeviceName;

private:
    LMidiCaptureNotificationData() = default;
};

// The data of the two connection-status ids.
class LMidiConnectionStatusChangedNotificationData : public LRefCountedObject {
public:
    static ConstRCPtr<LMidiConnectionStatusChangedNotificationData> Create(const LRefCountedObject* source,
                                                                           const WString& deviceName,
                                                                           std::int32_t connected);

    // The port; not owned.
    const LRefCountedObject* mSource = nullptr;
    WString mDeviceName;
    // 1 connected, 0 disconnected.
    std::int32_t mConnected = 0;

private:
    LMidiConnectionStatusChangedNotificationData() = default;
};

class LMidiCommInterface : public LNotificationDistributor {
public:
    // The shared MIDI object, made on first use; made again after the last
    // outside reference to the previous one was released.
    static ConstRCPtr<LMidiCommInterface> GetInstance();

    // 1 when the port's connected state changed (and was announced), 0 when
    // not, E_INVALIDARG when the object is no port of that direction.
    virtual ZEKRESULT UpdateInputConnectionStatus(const ConstRCPtr<LRefCountedObject>& port) = 0;
    virtual ZEKRESULT UpdateOutputConnectionStatus(const ConstRCPtr<LRefCountedObject>& port) = 0;
    // Checks every open port: 0, or E_FAIL when a check failed.
    virtual ZEKRESULT UpdateConnectionStatus() = 0;
    // Fills names with the unique input (output) port names and gives second
    // one 0 per name; 0, or E_FAIL when the listing failed.
    virtual ZEKRESULT GetInputPortNames(StringArrayT<WChar, char>& names, IArray<std::int32_t>& second);
    virtual ZEKRESULT GetOutputPortNames(StringArrayT<WChar, char>& names, IArray<std::int32_t>& second);
    // Not implemented: sets value to 0 and returns E_NOTIMPL.
    virtual ZEKRESULT QueryValue64(std::uint64_t* value) = 0;
    // Opens the port whose name matches name (ignoring case; an exact match
    // wins, else the shortest containing one). 0; 1 when the name was
    // ambiguous and acceptAmbiguous is true; E_INVALIDARG when ambiguous and
    // not accepted; E_FAIL when nothing matched or opening failed.
    virtual ZEKRESULT OpenInputPort(const WString& name, ConstRCPtr<LRefCountedObject>& port, bool acceptAmbiguous) = 0;
    virtual ZEKRESULT OpenOutputPort(const WString& name, ConstRCPtr<LRefCountedObject>& port,
                                     bool acceptAmbiguous) = 0;
    // Sends the bytes to an output port as one message: the message length
    // or the byte count, E_INVALIDARG or E_FAIL.
    virtual ZEKRESULT SendBuffer(const ConstRCPtr<LRefCountedObject>& port, const ConstRCPtr<LIBuffer>& buffer) = 0;
    virtual ZEKRESULT SendBytes(const ConstRCPtr<LRefCountedObject>& port, const IArray<signed char>& bytes) = 0;
    // The centres that also receive the captures (status changes), posted;
    // null clears. The setters return the previous centre.
    virtual ConstRCPtr<LNotificationCenter> SetDataNotificationCenter(
        const ConstRCPtr<LNotificationCenter>& center) = 0;
    virtual ConstRCPtr<LNotificationCenter> GetDataNotificationCenter() = 0;
    virtual ConstRCPtr<LNotificationCenter> SetStatusNotificationCenter(
        const ConstRCPtr<LNotificationCenter>& center) = 0;
    virtual ConstRCPtr<LNotificationCenter> GetStatusNotificationCenter() = 0;
    // A copy of the client's filter, or null.
    virtual ConstRCPtr<LIMidiFilter> GetClientFilter(const LNotificationClient* client) = 0;
    // Stores a private copy of filter for the client (null removes it); 0.
    virtual ZEKRESULT SetClientFilter(const LNotificationClient* client, const ConstRCPtr<LIMidiFilter>& filter) = 0;

protected:
    LMidiCommInterface() = default;

    // Clears the shared holder when it holds object, giving back its
    // internal reference. For the implementation's ReleaseCircularReferences.
    static void ReleaseSharedInstance(const LMidiCommInterface* object);

    // The unique port names of the input (output) devices; 0 or E_FAIL.
    virtual ZEKRESULT ListInputPortNames(StringArrayT<WChar, char>& names) = 0;
    virtual ZEKRESULT ListOutputPortNames(StringArrayT<WChar, char>& names) = 0;
};

// The filters, centres and capture path shared by MIDI implementations.
class LMidiCommBase : public LMidiCommInterface, public LThreadWorker {
public:
    struct MidiFilterEntry {
        const LNotificationClient* mClient = nullptr;
        ConstRCPtr<LIMidiFilter> mFilter;
    };

    LMidiCommBase();
    ~LMidiCommBase() override;

    ZEKRESULT QueryValue64(std::uint64_t* value) override;
    ConstRCPtr<LNotificationCenter> SetDataNotificationCenter(const ConstRCPtr<LNotificationCenter>& center) override;
    ConstRCPtr<LNotificationCenter> GetDataNotificationCenter() override;
    ConstRCPtr<LNotificationCenter> SetStatusNotificationCenter(const ConstRCPtr<LNotificationCenter>& center) override;
    ConstRCPtr<LNotificationCenter> GetStatusNotificationCenter() override;
    ConstRCPtr<LIMidiFilter> GetClientFilter(const LNotificationClient* client) override;
    ZEKRESULT SetClientFilter(const LNotificationClient* client, const ConstRCPtr<LIMidiFilter>& filter) override;

    // Hands a capture to the pool; called from the ports' capture threads.
    void QueueCapture(const ConstRCPtr<LMidiCaptureNotificationData>& capture);
    // The pool's job: posts the capture to the data centre, then distributes it.
    ZEKRESULT Execute(const ConstRCPtr<LRefCountedObject>& parameters) override;
    // Delivers to the registered clients whose filters accept, the last
    // registered first, with one notification; 1 when nobody is registered.
    ZEKRESULT DistributeCapture(const ConstRCPtr<LMidiCaptureNotificationData>& capture);

protected:
    // Posts data under id to the status centre (when set), then distributes it here.
    void AnnounceStatus(const WChar* id, const ConstRCPtr<LRefCountedObject>& data);

private:
    std::int32_t FindFilterIndex(const LNotificationClient* client) const;
    static ConstRCPtr<LIMidiFilter> CloneFilter(const ConstRCPtr<LIMidiFilter>& filter);

    Array<MidiFilterEntry> mFilters;
    Mutex mFilterLock;
    ConstRCPtr<LNotificationCenter> mDataCenter;
    Mutex mDataCenterLock;
    ConstRCPtr<LNotificationCenter> mStatusCenter;
    Mutex mStatusCenterLock;
    ConstRCPtr<TThreadPool<RetriggerableThreader>> mThreadPool;
};

using MidiCommInterfaceRCPtr = RCPtr<LMidiCommInterface>;
using ConstMidiCommInterfaceRCPtr = ConstRCPtr<LMidiCommInterface>;
using MidiCaptureNotificationDataRCPtr = RCPtr<LMidiCaptureNotificationData>;
using ConstMidiCaptureNotificationDataRCPtr = ConstRCPtr<LMidiCaptureNotificationData>;
using ConstMidiConnectionStatusChangedNotificationDataRCPtr = ConstRCPtr<LMidiConnectionStatusChangedNotificationData>;
using ConstMidiFilterRCPtr = ConstRCPtr<LIMidiFilter>;

} // namespace ZEK
