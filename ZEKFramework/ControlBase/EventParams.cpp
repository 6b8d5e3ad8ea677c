/*
 * Builds the objects that carry input and value notifications and renders their texts. The Create
 * functions of the pooled classes go through MakePooled, which turns a failed allocation into an
 * empty pointer; the key classes use plain new, so there the failure reaches the caller as an
 * exception. In debug builds each pooled allocation and release first passes
 * CheckEventParamThread, which binds all the pools to one thread.
 */
#include "ZEKFramework/ControlBase/EventParams.h"

#include "ZEKFramework/ControlBase/Control.h"
// Control.h uses the string table without including it.
#include "ZEKFramework/ControlBase/StringTable.h"
#include "ZEKFramework/ObjectBase/Exception.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <utility>

namespace ZEK {

#ifndef NDEBUG
void Detail::CheckEventParamThread(const std::type_info& type)
{
    // One owner serves every pooled class: a thread that first makes an LValueParam also owns the
    // pool of LMouseButtonParam. The default id stands for no thread and marks the owner as
    // unclaimed.
    static std::atomic<std::thread::id> owner{};
    const std::thread::id self = std::this_thread::get_id();
    std::thread::id expected{};
    // The first caller swaps its id in. Later the exchange fails and writes the stored owner into
    // expected, so the second test lets that same thread through. The strong form matters: a
    // spurious failure would leave expected empty and abort the rightful first caller.
    if (owner.compare_exchange_strong(expected, self, std::memory_order_acq_rel) || expected == self) {
        return;
    }
    const std::string message =
        "ZEK: a pooled " + TypeName(type) + " was made or released off the UI thread; its pool has no lock\n";
    std::fputs(message.c_str(), stderr);
    std::abort();
}
#endif

namespace {

// A new pooled parameter, or empty when its pool could not supply memory.
template <class T, class... Args>
ConstRCPtr<T> MakePooled(Args&&... args)
{
    try {
        return ConstRCPtr<T>(new T(std::forward<Args>(args)...));
    } catch (const std::bad_alloc&) {
        // Only std::bad_alloc becomes an empty pointer; any other exception from the constructor
        // passes through.
        return nullptr;
    }
}

} // namespace

WString LPointParam::ToString() const
{
    return WString::Format(u"point(%d, %d)", mPoint.x, mPoint.y);
}

ConstRCPtr<LPointWithModifiersParam> LPointWithModifiersParam::Create(const PointLong& point,
                                                                      std::uint32_t modifierFlags,
                                                                      std::int32_t pointerIndex)
{
    return MakePooled<LPointWithModifiersParam>(point, modifierFlags, pointerIndex);
}

WString LPointWithModifiersParam::ToString() const
{
    // Point (10, 20) with flags 5 gives "point(10, 20)  modifiers: 0x00000005".
    return LPointParam::ToString() + WString::Format(u"  modifiers: 0x%08x", mModifierFlags);
}

ConstRCPtr<LMouseButtonParam> LMouseButtonParam::Create(std::int32_t button, const PointLong& point,
                                                        std::uint32_t modifierFlags, std::uint32_t doubleClick,
                                                        std::uint32_t buttonState, std::int32_t pointerIndex)
{
    return MakePooled<LMouseButtonParam>(button, point, modifierFlags, doubleClick, buttonState, pointerIndex);
}

ConstRCPtr<LMouseWheelParam> LMouseWheelParam::Create(const PointLong& point, std::uint32_t modifierFlags,
                                                      std::int32_t direction)
{
    return MakePooled<LMouseWheelParam>(point, modifierFlags, direction);
}

WString LMouseWheelParam::ToString() const
{
    return LPointWithModifiersParam::ToString() +
           WString::Format(u"  direction: %s", mDirection == kDown ? u"down" : u"up");
}

// The visited list is created here and never replaced, so both getters can dereference it
// unchecked.
LKeyParam::LKeyParam(const KeyCode& keyCode, bool stayInside)
    : mKeyCode(keyCode), mStayInside(stayInside ? 1 : 0), mVisited(new ControlList())
{
}

LKeyParam::~LKeyParam() = default;

const LKeyParam::ControlList& LKeyParam::GetVisitedControls() const
{
    return *mVisited;
}

LKeyParam::ControlList& LKeyParam::GetVisitedControls()
{
    return *mVisited;
}

RCPtr<LKeyParam> LKeyParam::Create(const KeyCode& keyCode, bool stayInside)
{
    return RCPtr<LKeyParam>(new LKeyParam(keyCode, stayInside));
}

WString LKeyParam::ToString() const
{
    return KeyCode::GetBindingText(mKeyCode.code);
}

// The sender is held by a counted reference, so it stays alive as long as the parameter does.
LSiblingKeyParam::LSiblingKeyParam(const KeyCode& keyCode, const ConstRCPtr<LControl>& sender)
    : mKeyCode(keyCode), mSender(sender)
{
}

LSiblingKeyParam::~LSiblingKeyParam() = default;

ConstRCPtr<LSiblingKeyParam> LSiblingKeyParam::Create(const KeyCode& keyCode, const ConstRCPtr<LControl>& sender)
{
    return ConstRCPtr<LSiblingKeyParam>(new LSiblingKeyParam(keyCode, sender));
}

ConstRCPtr<LValueParam> LValueParam::Create(double normalizedValue, double mappedValue)
{
    return MakePooled<LValueParam>(normalizedValue, mappedValue);
}

WString LValueParam::ToString() const
{
    // A normalised value of 0.5 gives "ValueParam = 0.500000"; the mapped value is left out.
    return WString::Format(u"ValueParam = %lf", mNormalizedValue);
}

ConstRCPtr<LConditionsParam> LConditionsParam::Create(std::uint32_t previousConditions, std::uint32_t conditions,
                                                      const PointDouble& point)
{
    return MakePooled<LConditionsParam>(previousConditions, conditions, point);
}

WString LConditionsParam::ToString() const
{
    // The %g form drops trailing zeros, so x 1.50 and y 20.0 give "(1.5, 20)"; the condition sets
    // are left out.
    return WString::Format(u"(%g, %g)", mPoint.x, mPoint.y);
}

ConstRCPtr<LMenuActivationParam> LMenuActivationParam::Create(const ConstRCPtr<LRefCountedObject>& menu,
                                                              std::int32_t itemIndex)
{
    return MakePooled<LMenuActivationParam>(menu, itemIndex);
}

} // namespace ZEK
