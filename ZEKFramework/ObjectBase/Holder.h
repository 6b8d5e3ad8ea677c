// A reference-counted holder of one value that it keeps on the heap: the
// data of notifications (row indexes, flags) and the engine's worker tasks.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"

#include <memory>

namespace ZEK {

template <class T>
class LHolder : public virtual LRefCountedObject {
public:
    // Holds its own copy of value.
    explicit LHolder(const T& value) : mValue(std::make_unique<T>(value)) {}
    LHolder(const LHolder&) = delete;
    LHolder& operator=(const LHolder&) = delete;
    ~LHolder() override = default;

    T& GetValue() { return *mValue; }
    const T& GetValue() const { return *mValue; }
    void SetValue(const T& value) { *mValue = value; }

private:
    std::unique_ptr<T> mValue;
};

} // namespace ZEK
