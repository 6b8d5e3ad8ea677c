// A flag set for the length of a scope.
#pragma once

namespace ZEK {

// Sets a flag for a scope and puts the former value back.
class FlagScope {
public:
    explicit FlagScope(bool& flag, bool value = true) : mFlag(flag), mSaved(flag) { mFlag = value; }
    ~FlagScope() { mFlag = mSaved; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
    bool mSaved;
};

} // namespace ZEK
