// Sets an environment variable for a scope (unsets it for nullopt) and puts
// the old value back at its end.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace ZEK::Testing {

class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : mName(name)
    {
        if (const char* old = std::getenv(name)) {
            mOld = old;
        }
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedVariable()
    {
        if (mOld) {
            ::setenv(mName, mOld->c_str(), 1);
        } else {
            ::unsetenv(mName);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* mName;
    std::optional<std::string> mOld;
};

} // namespace ZEK::Testing
