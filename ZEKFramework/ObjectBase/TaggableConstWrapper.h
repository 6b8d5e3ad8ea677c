// A taggable object that holds one read-only reference to another shared
// object and reads as that object's text: the row data of lists whose rows
// show a shared object (a bitmap, a colorizer) without copying it.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/TaggableObject.h"
#include "ZEKFramework/Utilities/Storage/String.h"

namespace ZEK {

class LTaggableConstWrapper : public LTaggableObject {
public:
    explicit LTaggableConstWrapper(const ConstRCPtr<LRefCountedObject>& held) : mHeld(held) {}
    LTaggableConstWrapper(const LTaggableConstWrapper&) = delete;
    LTaggableConstWrapper& operator=(const LTaggableConstWrapper&) = delete;
    // The held object goes before the tag (members before the base).
    ~LTaggableConstWrapper() override = default;

    static ConstRCPtr<LTaggableConstWrapper> Create(const ConstRCPtr<LRefCountedObject>& held)
    {
        return ConstRCPtr<LTaggableConstWrapper>(new LTaggableConstWrapper(held));
    }

    const ConstRCPtr<LRefCountedObject>& GetHeld() const { return mHeld; }

    // The held object's text; empty when it holds nothing.
    WString ToString() const override { return mHeld ? mHeld->ToString() : WString(); }

private:
    ConstRCPtr<LRefCountedObject> mHeld;
};

using TaggableConstWrapperRCPtr = RCPtr<LTaggableConstWrapper>;
using ConstTaggableConstWrapperRCPtr = ConstRCPtr<LTaggableConstWrapper>;

} // namespace ZEK
