// Framework exceptions. Every text joins its parts with " : ": the kind, the
// details, the qualified function name, the source path and "Line N".
#pragma once

#include "ZEKFramework/ObjectBase/Result.h"

#include <initializer_list>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

namespace ZEK {

class ExceptionBase {
public:
    virtual ~ExceptionBase() = default;
    // The text of the standard exception this object also is.
    virtual const char* What() const;
};

template <class E>
class Exception : public E, public ExceptionBase {
public:
    explicit Exception(const char* text) : E(text) {}
    explicit Exception(const std::string& text) : E(text) {}
    Exception(const Exception&) = default;
};

// std::bad_alloc keeps no text: its What is always "bad allocation".
template <>
class Exception<std::bad_alloc> : public std::bad_alloc, public ExceptionBase {
public:
    explicit Exception(const char*) {}
    explicit Exception(const std::string&) {}
    Exception(const Exception&) = default;
    const char* what() const noexcept override { return "bad allocation"; }
};

class FailedResultException : public std::exception {
public:
    explicit FailedResultException(const char* text) : mText(text) {}
    explicit FailedResultException(std::string text) : mText(std::move(text)) {}
    const char* what() const noexcept override { return mText.c_str(); }

private:
    std::string mText;
};

[[noreturn]] void ThrowLogicError(const char* text);
[[noreturn]] void ThrowLogicError(const std::string& text);
[[noreturn]] void ThrowRuntimeError(const char* text);
[[noreturn]] void ThrowRuntimeError(const std::string& text);
[[noreturn]] void ThrowOutOfRange(const char* text);
[[noreturn]] void ThrowDomainError(const char* text);
[[noreturn]] void ThrowInvalidArgument(const char* text);
[[noreturn]] void ThrowBadAlloc(const char* text);
[[noreturn]] void ThrowFailedResult(const std::string& text);

// "ZEKRESULT = " and the code in lowercase hexadecimal of its unsigned form.
std::string FormatResultCode(ZEKRESULT code);

// Joins kind, details, function, source path and "Line N" with " : ".
std::string ExceptionText(std::string_view kind, std::initializer_list<std::string_view> details,
                          std::string_view function, std::string_view file, int line);

// The failed-result check: throws "Failed Result : ZEKRESULT = ... : function :
// file : Line N" when result is negative.
void CheckResult(ZEKRESULT result, const char* function, const char* file, int line);

// The readable name of a type as the run-time type information gives it.
std::string TypeName(const std::type_info& type);

} // namespace ZEK

// Failed-result check at the call site, with an explicit function name.
#define ZEK_CHECK_RESULT(result, function) ::ZEK::CheckResult((result), (function), __FILE__, __LINE__)
