/*
 * Throws errors as objects that are both a standard exception and an ExceptionBase, so a handler
 * can catch either. The throwers add nothing to the text they get; callers compose it first with
 * ExceptionText. CheckResult joins the two halves: it formats a negative code, adds the place and
 * throws.
 */
#include "ZEKFramework/ObjectBase/Exception.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace ZEK {

const char* ExceptionBase::What() const
{
    // The two bases are unrelated, so only a run-time cast across the whole object finds the
    // standard one.
    if (auto* standard = dynamic_cast<const std::exception*>(this)) {
        return standard->what();
    }
    return "";
}

void ThrowLogicError(const char* text)
{
    throw Exception<std::logic_error>(text);
}
void ThrowLogicError(const std::string& text)
{
    throw Exception<std::logic_error>(text);
}
void ThrowRuntimeError(const char* text)
{
    throw Exception<std::runtime_error>(text);
}
void ThrowRuntimeError(const std::string& text)
{
    throw Exception<std::runtime_error>(text);
}
void ThrowOutOfRange(const char* text)
{
    throw Exception<std::out_of_range>(text);
}
void ThrowDomainError(const char* text)
{
    throw Exception<std::domain_error>(text);
}
void ThrowInvalidArgument(const char* text)
{
    throw Exception<std::invalid_argument>(text);
}
void ThrowBadAlloc(const char* text)
{
    // The text is dropped here: this specialisation has a fixed message.
    throw Exception<std::bad_alloc>(text);
}
void ThrowFailedResult(const std::string& text)
{
    throw Exception<FailedResultException>(text);
}

std::string FormatResultCode(ZEKRESULT code)
{
    char digits[16];
    // Going through 32 bits unsigned keeps a negative code to eight digits: -1 gives "ffffffff".
    std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned>(static_cast<std::uint32_t>(code)));
    return std::string("ZEKRESULT = ") + digits;
}

std::string ExceptionText(std::string_view kind, std::initializer_list<std::string_view> details,
                          std::string_view function, std::source_location where)
{
    std::string text(kind);
    for (std::string_view detail : details) {
        text += " : ";
        text += detail;
    }
    text += " : ";
    text += function;
    text += " : ";
    text += where.file_name();
    text += " : Line ";
    text += std::to_string(where.line());
    return text;
}

void CheckResult(ZEKRESULT result, const char* function, std::source_location where)
{
    if (result < 0) {
        // Passing where on reports the caller's line, not this one. The temporary code string
        // outlives the view of it, as the text is copied within this expression.
        ThrowFailedResult(ExceptionText("Failed Result", {FormatResultCode(result)}, function, where));
    }
}

std::string TypeName(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void*)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                    std::free);
    // If demangling fails, the raw name is returned.
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

} // namespace ZEK
