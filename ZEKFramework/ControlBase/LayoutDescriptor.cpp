/*
 * Sets the defaults of a layout descriptor, copies it and compares it with another field by field.
 * Each kind of axis value has its own helper here, and IsEqual runs them after the plain orders
 * and flags, so the string comparisons come last.
 */
#include "ZEKFramework/ControlBase/LayoutDescriptor.h"

namespace ZEK {

namespace {

// The reference name counts even when the kind does not use one, so a left-over name makes two
// otherwise equal positions differ.
bool IsEqualPosition(const LayoutAxisPosition& a, const LayoutAxisPosition& b)
{
    return a.anchor == b.anchor && a.referenceKind == b.referenceKind && a.referenceName == b.referenceName &&
           a.relOffset == b.relOffset && a.absOffset == b.absOffset;
}

bool IsEqualSize(const LayoutAxisValue& a, const LayoutAxisValue& b)
{
    return a.referenceKind == b.referenceKind && a.referenceName == b.referenceName && a.relOffset == b.relOffset &&
           a.absOffset == b.absOffset;
}

// A limit has a flag in place of a reference kind, so it cannot share the size helper.
bool IsEqualLimit(const LayoutAxisLimit& a, const LayoutAxisLimit& b)
{
    return a.namedReference == b.namedReference && a.referenceName == b.referenceName && a.relOffset == b.relOffset &&
           a.absOffset == b.absOffset;
}

} // namespace

LayoutAxisPosition::LayoutAxisPosition() = default;
LayoutAxisPosition::~LayoutAxisPosition() = default;

LayoutAxisValue::LayoutAxisValue() = default;
LayoutAxisValue::~LayoutAxisValue() = default;

LLayoutDescriptor::LLayoutDescriptor()
{
    // The structs start at kind 0, the parent, so positions and sizes need their kinds set here.
    // The limits already start as wanted.
    xPosition.referenceKind = kLayoutReferenceClient;
    yPosition.referenceKind = kLayoutReferenceClient;
    xSize.referenceKind = kLayoutReferenceSelf;
    xSize.absOffset = 16.0;
    ySize.referenceKind = kLayoutReferenceSelf;
    ySize.absOffset = 40.0;
}

LLayoutDescriptor::~LLayoutDescriptor() = default;

ConstRCPtr<LLayoutDescriptor> LLayoutDescriptor::Create()
{
    return ConstRCPtr<LLayoutDescriptor>(new LLayoutDescriptor());
}

ConstRCPtr<LLayoutDescriptor> LLayoutDescriptor::Clone() const
{
    // The copy constructor is protected, so outside code copies a descriptor through this method.
    return ConstRCPtr<LLayoutDescriptor>(new LLayoutDescriptor(*this));
}

bool LLayoutDescriptor::IsEqual(const LLayoutDescriptor& other) const
{
    if (layoutOrder != other.layoutOrder || tabStop != other.tabStop || zOrder != other.zOrder) {
        return false;
    }
    if (clip != other.clip || visible != other.visible || enabled != other.enabled || xDocked != other.xDocked ||
        yDocked != other.yDocked) {
        return false;
    }
    if (!IsEqualPosition(xPosition, other.xPosition) || !IsEqualPosition(yPosition, other.yPosition)) {
        return false;
    }
    if (!IsEqualSize(xSize, other.xSize) || !IsEqualSize(ySize, other.ySize)) {
        return false;
    }
    return IsEqualLimit(xMinSize, other.xMinSize) && IsEqualLimit(yMinSize, other.yMinSize) &&
           IsEqualLimit(xMaxSize, other.xMaxSize) && IsEqualLimit(yMaxSize, other.yMaxSize);
}

} // namespace ZEK
