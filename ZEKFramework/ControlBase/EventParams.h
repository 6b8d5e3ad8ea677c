// The data of input and value notifications: small shared objects for a
// point, a point with modifier flags, a mouse button, a wheel step, a key, a
// key offered to siblings, a value, a pair of condition sets and a menu
// activation.
//
// The frequent ones (pointer, button, wheel, value, condition and menu
// parameters) take their storage from one pool per class, so that bursts of
// events cost no heap traffic after the first. The pools have no lock: these
// parameters are made and released on the UI thread only, and debug builds
// abort when another thread touches a pool. Key parameters come from the heap.
//
// Modifier flags are those of input records (Modifier::kCtrl ..., KeyCode.h).
// Points are in the receiving control's coordinates, except the wheel's,
// which stays in window coordinates.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/System/KeyCode.h"
#include "ZEKFramework/Utilities/ObjectPool.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Storage/RCPtrArray.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <typeinfo>

namespace ZEK {

class LControl;
class LMenuDescriptor;

namespace Detail {
#ifdef NDEBUG
inline void CheckEventParamThread(const std::type_info&) {}
#else
// The first thread that makes or releases a pooled event parameter owns the
// parameter pools; any other thread doing so ends the process with a message
// naming the class on standard error.
void CheckEventParamThread(const std::type_info& type);
#endif
} // namespace Detail

// Storage from the unlocked pool of T, checked (in debug builds) to be used by
// the UI thread only.
template <class T, std::uint32_t N>
class UIThreadPooledObject : public PooledObject<T, N, false> {
    using Base = PooledObject<T, N, false>;

public:
    static void* operator new(std::size_t size)
    {
        Detail::CheckEventParamThread(typeid(T));
        return Base::operator new(size);
    }
    static void operator delete(void* object) noexcept
    {
        Detail::CheckEventParamThread(typeid(T));
        Base::operator delete(object);
    }

protected:
    UIThreadPooledObject() = default;
    ~UIThreadPooledObject() = default;
};

// A point; made on the heap.
class LPointParam : public virtual LRefCountedObject {
public:
    explicit LPointParam(const PointLong& point = PointLong()) : mPoint(point) {}

    const PointLong& GetPoint() const { return mPoint; }

    // "point(x, y)".
    WString ToString() const override;

private:
    PointLong mPoint;
};

// A pointer position with the modifier flags held and the pointer that moved
// (0 for the mouse, up to 9 for touch pointers).
class LPointWithModifiersParam : public LPointParam, public UIThreadPooledObject<LPointWithModifiersParam, 32> {
public:
    LPointWithModifiersParam(const PointLong& point, std::uint32_t modifierFlags, std::int32_t pointerIndex)
        : LPointParam(point), mModifierFlags(modifierFlags), mPointerIndex(pointerIndex)
    {
    }

    // A pooled parameter; empty when no memory could be had.
    static ConstRCPtr<LPointWithModifiersParam> Create(const PointLong& point, std::uint32_t modifierFlags,
                                                       std::int32_t pointerIndex);

    std::uint32_t GetModifierFlags() const { return mModifierFlags; }
    std::int32_t GetPointerIndex() const { return mPointerIndex; }

    // The point text followed by "  modifiers: 0x" and the flags as eight
    // hexadecimal digits.
    WString ToString() const override;

private:
    std::uint32_t mModifierFlags;
    std::int32_t mPointerIndex;
};

// A mouse button pressed or released.
class LMouseButtonParam : public LPointWithModifiersParam, public UIThreadPooledObject<LMouseButtonParam, 32> {
public:
    static constexpr std::int32_t kLeft = 1;
    static constexpr std::int32_t kMiddle = 2;
    static constexpr std::int32_t kRight = 4;

    using UIThreadPooledObject<LMouseButtonParam, 32>::operator new;
    using UIThreadPooledObject<LMouseButtonParam, 32>::operator delete;

    LMouseButtonParam(std::int32_t button, const PointLong& point, std::uint32_t modifierFlags,
                      std::uint32_t doubleClick, std::uint32_t buttonState, std::int32_t pointerIndex)
        : LPointWithModifiersParam(point, modifierFlags, pointerIndex), mButton(button), mDoubleClick(doubleClick),
          mButtonState(buttonState)
    {
    }

    // A pooled parameter; empty when no memory could be had.
    static ConstRCPtr<LMouseButtonParam> Create(std::int32_t button, const PointLong& point,
                                                std::uint32_t modifierFlags, std::uint32_t doubleClick,
                                                std::uint32_t buttonState, std::int32_t pointerIndex);

    // kLeft, kMiddle or kRight.
    std::int32_t GetButton() const { return mButton; }
    // 1 for the second press of a double click, else 0.
    std::uint32_t GetDoubleClick() const { return mDoubleClick; }
    // The buttons still down (kLeft | kMiddle | kRight).
    std::uint32_t GetButtonState() const { return mButtonState; }

    // The text of LPointWithModifiersParam: neither the button nor its state shows.

private:
    std::int32_t mButton;
    std::uint32_t mDoubleClick;
    std::uint32_t mButtonState;
};

// One step of a mouse wheel; the point is in window coordinates.
class LMouseWheelParam : public LPointWithModifiersParam, public UIThreadPooledObject<LMouseWheelParam, 4> {
public:
    // Directions; left and right come from the horizontal wheel.
    static constexpr std::int32_t kDown = 0;
    static constexpr std::int32_t kUp = 1;
    static constexpr std::int32_t kLeft = 2;
    static constexpr std::int32_t kRight = 3;

    using UIThreadPooledObject<LMouseWheelParam, 4>::operator new;
    using UIThreadPooledObject<LMouseWheelParam, 4>::operator delete;

    LMouseWheelParam(const PointLong& point, std::uint32_t modifierFlags, std::int32_t direction)
        : LPointWithModifiersParam(point, modifierFlags, 0), mDirection(direction)
    {
    }

    // A pooled parameter (pointer index 0); empty when no memory could be had.
    static ConstRCPtr<LMouseWheelParam> Create(const PointLong& point, std::uint32_t modifierFlags,
                                               std::int32_t direction);

    std::int32_t GetDirection() const { return mDirection; }

    // The point-with-modifiers text followed by "  direction: " and "down" for
    // kDown, "up" for every other direction.
    WString ToString() const override;

private:
    std::int32_t mDirection;
};

// A key on its way from the focused control up the chain of parents; made on
// the heap.
class LKeyParam : public virtual LRefCountedObject {
public:
    using ControlList = ConstRCPtrArray<LControl, 1, 0>;

    // stayInside is set in every key the window and the hot-key dispatch
    // make, clear only in the keys Tab navigation makes for Ctrl+Tab.
    explicit LKeyParam(const KeyCode& keyCode, bool stayInside = true);
    LKeyParam(const LKeyParam&) = delete;
    LKeyParam& operator=(const LKeyParam&) = delete;
    ~LKeyParam() override;

    static RCPtr<LKeyParam> Create(const KeyCode& keyCode, bool stayInside = true);

    const KeyCode& GetKeyCode() const { return mKeyCode; }
    void SetKeyCode(const KeyCode& keyCode) { mKeyCode = keyCode; }
    bool GetStayInside() const { return mStayInside != 0; }
    void SetStayInside(bool stayInside) { mStayInside = stayInside ? 1 : 0; }
    // The controls the key has passed, in order; the last is the one it came from.
    const ControlList& GetVisitedControls() const;
    ControlList& GetVisitedControls();

    // The key's binding text ("Alt+VKEY_F4").
    WString ToString() const override;

private:
    KeyCode mKeyCode;
    std::uint8_t mStayInside;
    std::unique_ptr<ControlList> mVisited;
};

// A key offered to the "NID_SIBLING_KEY" clients of a control; made on the
// heap. It starts unhandled; the receiver that handles the key marks it, and
// the sender stops offering it. Its text is the base text.
class LSiblingKeyParam : public virtual LRefCountedObject {
public:
    static constexpr std::int32_t kUnhandled = -1;
    static constexpr std::int32_t kHandled = 0;

    LSiblingKeyParam(const KeyCode& keyCode, const ConstRCPtr<LControl>& sender);
    LSiblingKeyParam(const LSiblingKeyParam&) = delete;
    LSiblingKeyParam& operator=(const LSiblingKeyParam&) = delete;
    ~LSiblingKeyParam() override;

    static ConstRCPtr<LSiblingKeyParam> Create(const KeyCode& keyCode, const ConstRCPtr<LControl>& sender);

    const KeyCode& GetKeyCode() const { return mKeyCode; }
    const ConstRCPtr<LControl>& GetSender() const { return mSender; }
    // kUnhandled until a receiver handles the key, then kHandled.
    std::int32_t GetUnhandledMarker() const { return mUnhandled; }
    bool IsHandled() const { return mUnhandled == kHandled; }
    // The receiver's answer, given through the notification's read-only data.
    void SetHandled() const { mUnhandled = kHandled; }

private:
    KeyCode mKeyCode;
    ConstRCPtr<LControl> mSender;
    mutable std::int32_t mUnhandled = kUnhandled;
};

// A control's value: normalised (0..1) and mapped into the control's range.
class LValueParam : public virtual LRefCountedObject, public UIThreadPooledObject<LValueParam, 4> {
public:
    LValueParam(double normalizedValue, double mappedValue)
        : mNormalizedValue(normalizedValue), mMappedValue(mappedValue)
    {
    }

    // A pooled parameter; empty when no memory could be had.
    static ConstRCPtr<LValueParam> Create(double normalizedValue, double mappedValue);

    double GetNormalizedValue() const { return mNormalizedValue; }
    double GetMappedValue() const { return mMappedValue; }

    // "ValueParam = " and the normalised value with six decimals.
    WString ToString() const override;

private:
    double mNormalizedValue;
    double mMappedValue;
};

// A change of a control's condition set, with the pointer position.
class LConditionsParam : public virtual LRefCountedObject, public UIThreadPooledObject<LConditionsParam, 4> {
public:
    LConditionsParam(std::uint32_t previousConditions, std::uint32_t conditions, const PointDouble& point)
        : mPreviousConditions(previousConditions), mConditions(conditions), mPoint(point)
    {
    }

    // A pooled parameter; empty when no memory could be had.
    static ConstRCPtr<LConditionsParam> Create(std::uint32_t previousConditions, std::uint32_t conditions,
                                               const PointDouble& point);

    std::uint32_t GetPreviousConditions() const { return mPreviousConditions; }
    std::uint32_t GetConditions() const { return mConditions; }
    const PointDouble& GetPoint() const { return mPoint; }

    // "(x, y)" with the point's coordinates in "%g" form.
    WString ToString() const override;

private:
    std::uint32_t mPreviousConditions;
    std::uint32_t mConditions;
    PointDouble mPoint;
};

// The menu item a popup menu activated. The menu is the popup's menu
// descriptor (held through its shared base); its text is the base text.
class LMenuActivationParam : public virtual LRefCountedObject, public UIThreadPooledObject<LMenuActivationParam, 4> {
public:
    LMenuActivationParam(const ConstRCPtr<LRefCountedObject>& menu, std::int32_t itemIndex)
        : mMenu(menu), mItemIndex(itemIndex)
    {
    }

    // A pooled parameter; empty when no memory could be had.
    static ConstRCPtr<LMenuActivationParam> Create(const ConstRCPtr<LRefCountedObject>& menu, std::int32_t itemIndex);

    // The menu descriptor; empty when the menu held is none or of another class.
    template <class MenuDescriptor = LMenuDescriptor>
    ConstRCPtr<MenuDescriptor> GetMenu() const
    {
        return ConstRCPtr<MenuDescriptor>::DynamicCast(mMenu);
    }
    // -1 for none.
    std::int32_t GetItemIndex() const { return mItemIndex; }

private:
    ConstRCPtr<LRefCountedObject> mMenu;
    std::int32_t mItemIndex;
};

} // namespace ZEK
