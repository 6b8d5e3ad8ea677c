/*
 * Carries captured MIDI messages from the ports to the clients and owns the life of the shared
 * MIDI object. A port's capture thread calls QueueCapture; the pool then runs Execute, which posts
 * to the data centre and goes on to DistributeCapture, where the clients' filters are asked.
 * Status changes skip both the pool and the filters: AnnounceStatus delivers them on its caller's
 * thread. The filter list and the two centres have a lock apiece, and none of these is held while
 * a notification is posted or delivered.
 */
#include "Midi/MidiCommInterface.h"

#include "Midi/WinmmMidiComm.h"

#include <cstring>
#include <mutex>

namespace ZEK {
namespace {

// The shared MIDI object. Its reference counts as an internal one of the
// object, so the object is asked to let go of it when the last outside
// holder releases. The lock keeps that release, which may happen on the
// capture pool's thread, from racing with GetInstance.
struct SharedInstance {
    std::mutex lock;
    ConstRCPtr<LWinmmMidiComm> holder;
};

// The local static makes the first construction happen once even when several threads arrive
// together.
SharedInstance& GetShared()
{
    // Never destroyed: the object may still be released by threads at exit.
    static SharedInstance* const shared = new SharedInstance;
    return *shared;
}

// Registers the id on first use and keeps the result, so posting, pool lookup and delivery all use
// the same id.
NotificationID CapturedID()
{
    static const NotificationID id = LNotification::RegisterNotificationID(kMidiDataCapturedID);
    return id;
}

} // namespace

// ---------------------------------------------------------------------------
// Notification data

ConstRCPtr<LMidiCaptureNotificationData> LMidiCaptureNotificationData::Create(const LRefCountedObject* source,
                                                                              const WString& deviceName)
{
    ConstRCPtr<LMidiCaptureNotificationData> dataRCPtr(new LMidiCaptureNotificationData());
    // The object is handed out as const, so its fields are filled here, before anyone else can see
    // it.
    auto* data = ConstCastRawPointer(dataRCPtr);
    data->mSource = source;
    data->mDeviceName = deviceName;
    data->mData.SetCount(0);
    data->mTimeStamp = 0;
    return dataRCPtr;
}

void LMidiCaptureNotificationData::AppendData(const signed char* data, std::uint32_t count)
{
    if (!data || count == 0) {
        return;
    }
    // The old count is the write position: with 2 bytes held and 3 appended, the array grows to 5
    // and the copy fills indexes 2 to 4. GetData is called after SetCount because growing may move
    // the storage. A SetCount result other than the requested count is treated as failed
    // allocation and throws.
    const std::uint32_t old = mData.GetCount();
    if (mData.SetCount(old + count) != static_cast<ZEKRESULT>(old + count)) {
        ThrowBadAlloc(ExceptionText("Bad Alloc", {}, "ZEK::LMidiCaptureNotificationData::AppendData").c_str());
    }
    std::memcpy(mData.GetData() + old, data, count);
}

ConstRCPtr<LMidiConnectionStatusChangedNotificationData> LMidiConnectionStatusChangedNotificationData::Create(
    const LRefCountedObject* source, const WString& deviceName, std::int32_t connected)
{
    ConstRCPtr<LMidiConnectionStatusChangedNotificationData> dataRCPtr(
        new LMidiConnectionStatusChangedNotificationData());
    auto* data = ConstCastRawPointer(dataRCPtr);
    data->mSource = source;
    data->mDeviceName = deviceName;
    data->mConnected = connected;
    return dataRCPtr;
}

// ---------------------------------------------------------------------------
// Interface

ConstRCPtr<LMidiCommInterface> LMidiCommInterface::GetInstance()
{
    SharedInstance& shared = GetShared();
    std::lock_guard lock(shared.lock);
    if (!shared.holder) {
        shared.holder = ConstRCPtr<LWinmmMidiComm>(new LWinmmMidiComm());
        // Marks the holder's reference as internal; ReleaseSharedInstance undoes this with -1, so
        // the two calls must stay paired.
        shared.holder->AdjustInternalReferences(1);
    }
    // The caller's reference is taken while the lock is still held, so a release on another thread
    // cannot empty the holder in between.
    return ConstRCPtr<LMidiCommInterface>(shared.holder);
}

void LMidiCommInterface::ReleaseSharedInstance(const LMidiCommInterface* object)
{
    SharedInstance& shared = GetShared();
    ConstRCPtr<LWinmmMidiComm> released;
    {
        std::lock_guard lock(shared.lock);
        // An object that is not the one held, or whose holder was already emptied, leaves here
        // with its internal count untouched, so the count is given back once.
        if (!shared.holder || static_cast<const LMidiCommInterface*>(shared.holder.Get()) != object) {
            return;
        }
        // The reference is moved out under the lock but dropped after it, so nothing that the drop
        // sets off runs with the lock held. The caller must keep object alive throughout, as its
        // count is adjusted after the drop.
        released = std::move(shared.holder);
    }
    released.Reset();
    object->AdjustInternalReferences(-1);
}

ZEKRESULT LMidiCommInterface::GetInputPortNames(StringArrayT<WChar, char>& names, IArray<std::int32_t>& second)
{
    const ZEKRESULT result = ListInputPortNames(names);
    // Sized from names even when the listing failed, so both arrays match by index whatever the
    // result.
    second.Clear();
    second.SetCount(names.GetCount());
    return result;
}

ZEKRESULT LMidiCommInterface::GetOutputPortNames(StringArrayT<WChar, char>& names, IArray<std::int32_t>& second)
{
    const ZEKRESULT result = ListOutputPortNames(names);
    second.Clear();
    second.SetCount(names.GetCount());
    return result;
}

// ---------------------------------------------------------------------------
// Base

LMidiCommBase::LMidiCommBase()
{
    auto* pool = new TThreadPool<RetriggerableThreader>(1, 2);
    mThreadPool = ConstRCPtr<TThreadPool<RetriggerableThreader>>(pool);
    pool->SetName(WString(u"MidiCommBaseThreadPool"));
}

LMidiCommBase::~LMidiCommBase()
{
    // The pool goes first because its jobs use the centres and filters released below.
    mThreadPool.Reset();
    mStatusCenter.Reset();
    mDataCenter.Reset();
    mFilters.SetCount(0);
}

ZEKRESULT LMidiCommBase::QueryValue64(std::uint64_t* value)
{
    if (value) {
        *value = 0;
    }
    return E_NOTIMPL;
}

ConstRCPtr<LNotificationCenter> LMidiCommBase::SetDataNotificationCenter(const ConstRCPtr<LNotificationCenter>& center)
{
    Mutex::Locker locker(mDataCenterLock);
    // The old centre moves to the caller, so if this was its last reference, it is destroyed
    // outside the lock.
    ConstRCPtr<LNotificationCenter> previous = std::move(mDataCenter);
    mDataCenter = center;
    return previous;
}

ConstRCPtr<LNotificationCenter> LMidiCommBase::GetDataNotificationCenter()
{
    Mutex::Locker locker(mDataCenterLock);
    // The counted copy keeps the centre alive for a caller that is still posting while another
    // thread replaces it.
    return mDataCenter;
}

ConstRCPtr<LNotificationCenter> LMidiCommBase::SetStatusNotificationCenter(
    const ConstRCPtr<LNotificationCenter>& center)
{
    Mutex::Locker locker(mStatusCenterLock);
    ConstRCPtr<LNotificationCenter> previous = std::move(mStatusCenter);
    mStatusCenter = center;
    return previous;
}

ConstRCPtr<LNotificationCenter> LMidiCommBase::GetStatusNotificationCenter()
{
    Mutex::Locker locker(mStatusCenterLock);
    return mStatusCenter;
}

// The caller must hold mFilterLock, and the index is good only until it is released. Clients are
// compared by address and not dereferenced.
std::int32_t LMidiCommBase::FindFilterIndex(const LNotificationClient* client) const
{
    const std::uint32_t count = mFilters.GetCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        if (mFilters.GetData()[i].mClient == client) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

// The filter must not be null; both callers check that first.
ConstRCPtr<LIMidiFilter> LMidiCommBase::CloneFilter(const ConstRCPtr<LIMidiFilter>& filter)
{
    return ConstRCPtr<LIMidiFilter>::DynamicCast(filter->CreateCopy());
}

ConstRCPtr<LIMidiFilter> LMidiCommBase::GetClientFilter(const LNotificationClient* client)
{
    Mutex::Locker locker(mFilterLock);
    const std::int32_t index = FindFilterIndex(client);
    if (index < 0 || !mFilters.GetData()[index].mFilter) {
        return nullptr;
    }
    return CloneFilter(mFilters.GetData()[index].mFilter);
}

// Keeps at most one entry per client. An unknown client is added, or ignored when filter is null;
// a known one has its copy replaced, or its entry removed when filter is null.
ZEKRESULT LMidiCommBase::SetClientFilter(const LNotificationClient* client, const ConstRCPtr<LIMidiFilter>& filter)
{
    Mutex::Locker locker(mFilterLock);
    const std::int32_t index = FindFilterIndex(client);
    if (index < 0) {
        if (filter) {
            mFilters.Add(MidiFilterEntry{client, CloneFilter(filter)});
        }
    } else if (filter) {
        mFilters.GetData()[index].mFilter = CloneFilter(filter);
    } else {
        mFilters.RemoveAt(static_cast<std::uint32_t>(index), 1);
    }
    return S_OK;
}

// Passes counted references to this object and to the capture; the capture comes back as the
// parameters of Execute.
void LMidiCommBase::QueueCapture(const ConstRCPtr<LMidiCaptureNotificationData>& capture)
{
    RCPtr<TThreadPool<RetriggerableThreader>>(ConstCastRCPtr(mThreadPool))
        ->QueueWork(ConstRCPtr<LThreadWorker>(this), ConstRCPtr<LRefCountedObject>(capture), 0);
}

ZEKRESULT LMidiCommBase::Execute(const ConstRCPtr<LRefCountedObject>& parameters)
{
    if (const ConstRCPtr<LNotificationCenter> center = GetDataNotificationCenter()) {
        RCPtr<LNotificationCenter>(ConstCastRCPtr(center))->PostNotification(CapturedID(), parameters);
    }
    DistributeCapture(ConstRCPtr<LMidiCaptureNotificationData>::DynamicCast(parameters));
    return S_OK;
}

ZEKRESULT LMidiCommBase::DistributeCapture(const ConstRCPtr<LMidiCaptureNotificationData>& capture)
{
    // The pool is looked up for each capture, so clients registered since the last one are
    // included.
    const ConstRCPtr<LNotificationClientPool> pool = FindClientPool(CapturedID());
    if (!pool) {
        return 1;
    }
    const ConstRCPtr<LNotificationDistributor> selfRCPtr(this);
    ConstRCPtr<LNotification> notification;
    int i = pool->GetClientCount() - 1;
    while (i >= 0) {
        const ConstRCPtr<LNotificationReceiver> client = pool->GetClient(i);
        if (!client) {
            // An empty slot means the index no longer fits the pool, so the walk restarts at its
            // present end. If the pool is now empty, the index becomes -1 and the loop ends.
            i = pool->GetClientCount() - 1;
            continue;
        }
        // A client without a filter gets everything, and a null capture is not filtered at all.
        bool accept = true;
        {
            // Accept runs under the lock, which keeps the filter from being replaced during the
            // call. The lock ends with this block, before the client is notified, so a handler may
            // change filters.
            Mutex::Locker locker(mFilterLock);
            // Filters are stored under the LNotificationClient address, which can differ from the
            // receiver's address in the same object, so the cast is needed before comparing.
            const std::int32_t index = FindFilterIndex(dynamic_cast<const LNotificationClient*>(client.Get()));
            if (index >= 0 && mFilters.GetData()[index].mFilter && capture) {
                const auto& data = capture->mData;
                accept = mFilters.GetData()[index].mFilter->Accept(data.GetData(),
                                                                   static_cast<std::int32_t>(data.GetCount()));
            }
        }
        if (accept) {
            // Made for the first client that accepts and shared with the rest; when all refuse,
            // none is made.
            if (!notification) {
                notification = LNotification::Create(CapturedID(), ConstRCPtr<LRefCountedObject>(capture));
            }
            // Delivery may change the pool, so the walk continues below the index NotifyClient
            // returns, not below the old one.
            i = pool->NotifyClient(selfRCPtr, i, notification);
        }
        --i;
    }
    return S_OK;
}

void LMidiCommBase::AnnounceStatus(const WChar* id, const ConstRCPtr<LRefCountedObject>& data)
{
    // The centre is fetched as a local copy, so its lock is already free when the post is made.
    if (const ConstRCPtr<LNotificationCenter> center = GetStatusNotificationCenter()) {
        RCPtr<LNotificationCenter>(ConstCastRCPtr(center))->PostNotification(id, data);
    }
    Distribute(LNotification::Create(id, data));
}

} // namespace ZEK
