// Framework exceptions. Every text joins its parts with " : ": the kind, the
// details, the qualified function name, the source path and "Line N".
//
// The path and the line are those of the throw site, taken from a
// std::source_location (the build maps the source folder away, so paths are
// relative to the repository). ExceptionText and CheckResult default it to
// their caller's position; a helper that throws on behalf of its caller takes
// a std::source_location parameter defaulted the same way and passes it on.
#pragma once

#include "ZEKFramework/ObjectBase/Result.h"

#include <initializer_list>
#include <new>
#include <source_location>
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

// Joins kind, details, function, the source path of where and "Line " with
// its line, with " : ".
std::string ExceptionText(std::string_view kind, std::initializer_list<std::string_view> details,
                          std::string_view function, std::source_location where = std::source_location::current());

// Throws the runtime error "Runtime Error : function : path : Line N" of where.
[[noreturn]] inline void RaiseRuntimeError(const char* function,
                                           std::source_location where = std::source_location::current())
{
    ThrowRuntimeError(ExceptionText("Runtime Error", {}, function, where));
}

// The failed-result check: throws "Failed Result : ZEKRESULT = ... : function :
// path : Line N" when result is negative, with the path and line of where.
void CheckResult(ZEKRESULT result, const char* function, std::source_location where = std::source_location::current());

// The readable name of a type as the run-time type information gives it
// ("ZEK::LControl", "int"). Every type name in the framework's texts is
// spelled this way, without a "class " in front.
std::string TypeName(const std::type_info& type);

} // namespace ZEK
