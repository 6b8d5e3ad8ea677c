// How one control is placed inside its parent: its orders, state flags and,
// per axis, a position, a size and minimum and maximum sizes, each measured
// against a reference with a relative and an absolute part. Layout
// descriptors are shared between control descriptors and controls; whoever
// changes one works on a clone unless it holds the only reference.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"
#include "ZEKFramework/Utilities/Point.h"
#include "ZEKFramework/Utilities/Rect.h"
#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>

namespace ZEK {

class LControl;

// Reference kinds of positions and sizes. What each means for a rectangle is
// decided by the layout computation of the control base.
inline constexpr std::int32_t kLayoutReferenceParent = 0;      // the parent control
inline constexpr std::int32_t kLayoutReferenceClient = 1;      // the parent's client area
inline constexpr std::int32_t kLayoutReferenceSelf = 2;        // the control itself
inline constexpr std::int32_t kLayoutReferenceNamed = 3;       // the control named by the reference name
inline constexpr std::int32_t kLayoutReferenceNamedWidth = 4;  // the width of the named control
inline constexpr std::int32_t kLayoutReferenceNamedHeight = 5; // the height of the named control

// A position on one axis.
struct LayoutAxisPosition {
    // An empty reference name; the numeric fields are for the caller to set
    // (they start at zero so that an unset field is never read as garbage).
    LayoutAxisPosition();
    ~LayoutAxisPosition();
    LayoutAxisPosition(const LayoutAxisPosition&) = default;
    LayoutAxisPosition& operator=(const LayoutAxisPosition&) = default;

    float anchor = 0.0f;
    std::int32_t referenceKind = 0;
    WString referenceName; // the named control for kinds 3 to 5
    float relOffset = 0.0f;
    double absOffset = 0.0;
};

// A size on one axis.
struct LayoutAxisValue {
    // An empty reference name; the numeric fields start at zero for the caller to set.
    LayoutAxisValue();
    ~LayoutAxisValue();
    LayoutAxisValue(const LayoutAxisValue&) = default;
    LayoutAxisValue& operator=(const LayoutAxisValue&) = default;

    std::int32_t referenceKind = 0;
    WString referenceName;
    float relOffset = 0.0f;
    double absOffset = 0.0;
};

// A minimum or maximum size on one axis: taken against the control itself
// (namedReference false) or against the control named by the reference name.
struct LayoutAxisLimit {
    bool namedReference = false;
    WString referenceName;
    float relOffset = 0.0f;
    double absOffset = 0.0;
};

class LLayoutDescriptor : public virtual LRefCountedObject {
public:
    // Orders 0; clip, visible, enabled and the scale flag on; not docked;
    // positions against the client area with anchor 0; sizes 16 (x) and 40 (y)
    // against the control itself; all limits against the control itself at 0.
    LLayoutDescriptor();
    ~LLayoutDescriptor() override;

    // A new descriptor at the defaults.
    static ConstRCPtr<LLayoutDescriptor> Create();

    // A new descriptor with every field copied (reference names share their buffers).
    ConstRCPtr<LLayoutDescriptor> Clone() const;

    // True when every field but the scale flag is equal. Floating-point fields
    // compare numerically (NaN is never equal, 0.0 equals -0.0); reference
    // names compare case-sensitively.
    bool IsEqual(const LLayoutDescriptor& other) const;

    // The base rectangle of a control laid out by descriptor, before its
    // minimum and maximum sizes: positions and sizes taken against parent
    // (its size and its current look's client part), or, without a parent,
    // against parentRect ("parent"), clientSize ("client") and siblingPoint,
    // which stands for every named control with size 0. Absolute offsets are
    // multiplied by scale. Edges are rounded half away from zero one by one.
    // E_INVALIDARG without a descriptor (result untouched); else 0.
    static ZEKRESULT ComputeRect(const LLayoutDescriptor* descriptor, const LControl* parent,
                                 const RectDouble& parentRect, const PointDouble& clientSize,
                                 const PointDouble& siblingPoint, double scale, RectDouble& result);

    std::int32_t layoutOrder = 0;
    std::int32_t tabStop = 0;
    std::int32_t zOrder = 0;
    bool clip = true;
    bool visible = true;
    bool enabled = true;
    // Whether the control follows the display scale; queried by the control
    // base for a control and its ancestors. Not part of IsEqual.
    bool scaled = true;
    bool xDocked = false;
    bool yDocked = false;
    LayoutAxisPosition xPosition;
    LayoutAxisPosition yPosition;
    LayoutAxisValue xSize;
    LayoutAxisValue ySize;
    LayoutAxisLimit xMinSize;
    LayoutAxisLimit yMinSize;
    LayoutAxisLimit xMaxSize;
    LayoutAxisLimit yMaxSize;

protected:
    LLayoutDescriptor(const LLayoutDescriptor&) = default;
    LLayoutDescriptor& operator=(const LLayoutDescriptor&) = default;
};

using LayoutDescriptorRCPtr = RCPtr<LLayoutDescriptor>;
using ConstLayoutDescriptorRCPtr = ConstRCPtr<LLayoutDescriptor>;

} // namespace ZEK
