// A range of OpenGL display lists, compiled once and replayed. Deleted in
// the GL context it was made in.
#pragma once

#include "ZEKFramework/ObjectBase/RefCountedObject.h"
#include "ZEKFramework/ObjectBase/Result.h"

#include <cstdint>
#include <memory>

namespace ZEK {

namespace Platform::GL {
class Context;
}

class LGLDisplayList : public LRefCountedObject {
public:
    // A range of count lists, no names yet; null for a count of 0.
    static RCPtr<LGLDisplayList> Create(std::int32_t count);
    ~LGLDisplayList() override;

    // Opens list index for compiling (generating the names first): 0, or
    // E_FAIL when no names can be had.
    ZEKRESULT BeginCompile(std::int32_t index);
    ZEKRESULT EndCompile();
    // Replays lists start to start + n - 1: 0, E_FAIL without names or for a
    // name that is no list, E_INVALIDARG beyond the range.
    ZEKRESULT Call(std::int32_t start, std::int32_t n) const;

    std::int32_t GetBase() const { return mBase; }
    std::int32_t GetCount() const { return mCount; }

private:
    explicit LGLDisplayList(std::int32_t count) : mCount(count) {}

    std::int32_t mBase = -1;
    std::int32_t mCount = 0;
    std::shared_ptr<Platform::GL::Context> mContext;
};

} // namespace ZEK
