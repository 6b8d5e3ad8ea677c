/*
 * Fills placeholders in one left-to-right pass over the format, while a second cursor walks the
 * arguments. FormatSkinText is the case of FormatSkinTextWith with "d" as the only number letter.
 * Inserted text is not scanned again, so a "%" inside an argument comes out unchanged.
 */
#include "ZEKFramework/Utilities/Storage/SkinTextFormat.h"

#include <string>

namespace ZEK {

WString FormatSkinText(const WString& format, std::initializer_list<SkinTextArgument> arguments)
{
    return FormatSkinTextWith(format, u"d", u"", arguments);
}

WString FormatSkinTextWith(const WString& format, std::u16string_view signedLetters,
                           std::u16string_view unsignedLetters, std::initializer_list<SkinTextArgument> arguments)
{
    std::u16string out;
    const SkinTextArgument* next = arguments.begin();
    const WChar* text = format.GetString();
    const int length = format.GetLength();
    for (int i = 0; i < length; ++i) {
        const WChar c = text[i];
        if (c != u'%' || i + 1 >= length) {
            out += c;
            continue;
        }
        const WChar kind = text[i + 1];
        if (kind == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        const bool hasArgument = next != arguments.end();
        if (kind == u's' && hasArgument && next->Text()) {
            out += next->Text()->GetString();
        } else if (hasArgument && next->Number() &&
                   (signedLetters.find(kind) != std::u16string_view::npos ||
                    (unsignedLetters.find(kind) != std::u16string_view::npos && *next->Number() >= 0))) {
            const std::string digits = std::to_string(*next->Number());
            out.append(digits.begin(), digits.end());
        } else {
            // The argument is not used up and stays for the next placeholder: "%d %s" with the
            // single text "x" gives "%d x". The letter after the "%" is copied by the next pass.
            out += c;
            continue;
        }
        ++next;
        ++i;
    }
    return WString(std::u16string_view(out));
}

} // namespace ZEK
