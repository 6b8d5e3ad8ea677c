// Small helpers the editor's panels share: finding a child by name as the
// class it must have, and a flag raised for the length of a scope.
#pragma once

#include "ZEKFramework/ControlBase/Control.h"
#include "ZEKFramework/Utilities/Storage/String.h"

namespace ZEK::SkinEditor {

// parent's child name as a T; null when parent is null, or the child is
// absent or of another class.
template <class T>
RCPtr<T> ChildAs(const LControl* parent, const char16_t* name)
{
    return parent ? RCPtr<T>::Downcast(parent->GetChild(WString(name))) : RCPtr<T>();
}

// Sets a flag for its lifetime and clears it at the end, however the scope
// ends.
class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : mFlag(flag) { mFlag = true; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;
    ~ScopedFlag() { mFlag = false; }

private:
    bool& mFlag;
};

} // namespace ZEK::SkinEditor
