// A reference-counted object that carries a tag: any shared object its users
// attach to it and read back. The object itself never looks at the tag.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"

namespace ZEK {

class LTaggableObject : public virtual LRefCountedObject {
public:
    LTaggableObject() = default;
    LTaggableObject(const LTaggableObject&) = default;
    LTaggableObject& operator=(const LTaggableObject&) = default;
    ~LTaggableObject() override = default;

    // Stores the tag (with copy on share) and releases the previous one.
    void SetTag(const ConstRCPtr<LRefCountedObject>& tagRCPtr) { mTagRCPtr = tagRCPtr; }
    // The tag; empty when none was set.
    const ConstRCPtr<LRefCountedObject>& GetTag() const { return mTagRCPtr; }

private:
    ConstRCPtr<LRefCountedObject> mTagRCPtr;
};

using TaggableObjectRCPtr = RCPtr<LTaggableObject>;
using ConstTaggableObjectRCPtr = ConstRCPtr<LTaggableObject>;

} // namespace ZEK
