// Splitting a wide string into a string array.
#include "ZEKFramework/Utilities/Storage/StringArray.h"

namespace ZEK {

namespace {

template <class C>
bool IsSeparator(const C* set, C c)
{
    for (; *set; ++set) {
        if (*set == c) {
            return true;
        }
    }
    return false;
}

} // namespace

template <class C, class O>
int StringT<C, O>::SplitInto(StringArrayT<C, O>& array, const C* separators) const
    requires(kWide)
{
    const int len = GetLength();
    const C* s = GetString();
    int first = 0;
    if (separators && *separators) {
        while (first < len && !IsSeparator(separators, s[first])) {
            ++first;
        }
    }
    if (!separators || !*separators || first == len) {
        // No separator in the text (also the empty text): the one field is the string.
        array.SetCount(1);
        *array.GetAt(0) = *this;
        return 1;
    }
    array.Clear();
    int start = 0;
    while (start < len) {
        int end = start;
        while (end < len && !IsSeparator(separators, s[end])) {
            ++end;
        }
        array.Add(Mid(start, static_cast<std::uint32_t>(end - start)));
        if (end == len) {
            break;
        }
        start = end + 1;
        if (start == len) {
            array.Add(StringT()); // a trailing separator gives a trailing empty field
        }
    }
    return static_cast<int>(array.GetCount());
}

template <class C, class O>
StringArrayT<C, O> StringT<C, O>::Split(const C* separators) const
    requires(kWide)
{
    StringArrayT<C, O> array;
    SplitInto(array, separators);
    return array;
}

template int WString::SplitInto(StringArrayT<char16_t, char>&, const char16_t*) const;
template StringArrayT<char16_t, char> WString::Split(const char16_t*) const;

} // namespace ZEK
