// Texts with placeholders that come from a skin ("Updater: %s", a version
// label, an error text) are filled in here rather than handed to printf as a
// format: a skin author's "%" must never make the program read an argument
// it was not given.
//
// Each "%s" takes the next argument as a text and each "%d" the next as a
// whole number; "%%" writes one "%". Every other "%" is written as it stands:
// another conversion ("%x", "%n", "%5s"), a placeholder whose argument is of
// the other kind, a placeholder with no argument left and a "%" at the end.
// Arguments left over are ignored.
#pragma once

#include "ZEKFramework/Utilities/Storage/String.h"

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <variant>

namespace ZEK {

// One argument of FormatSkinText: a text for "%s" or a number for "%d".
class SkinTextArgument {
public:
    SkinTextArgument(const WString& text) : mValue(text) {}
    SkinTextArgument(const WChar* text) : mValue(WString(text)) {}
    SkinTextArgument(std::int64_t number) : mValue(number) {}
    SkinTextArgument(std::int32_t number) : mValue(static_cast<std::int64_t>(number)) {}
    SkinTextArgument(std::uint32_t number) : mValue(static_cast<std::int64_t>(number)) {}

    const WString* Text() const { return std::get_if<WString>(&mValue); }
    const std::int64_t* Number() const { return std::get_if<std::int64_t>(&mValue); }

private:
    std::variant<WString, std::int64_t> mValue;
};

WString FormatSkinText(const WString& format, std::initializer_list<SkinTextArgument> arguments);

// FormatSkinText with other number placeholders: each letter of `signedLetters`
// takes the next argument as a whole number, each letter of `unsignedLetters`
// as one that is not negative (a negative number leaves the placeholder
// standing). "%s" and "%%" keep their meaning.
WString FormatSkinTextWith(const WString& format, std::u16string_view signedLetters,
                           std::u16string_view unsignedLetters, std::initializer_list<SkinTextArgument> arguments);

} // namespace ZEK
