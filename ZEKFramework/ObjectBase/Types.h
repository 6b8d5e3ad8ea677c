// Basic types shared by the whole framework.
#pragma once

#include <cstdint>

namespace ZEK {

// The framework's wide character: one UTF-16 code unit.
using WChar = char16_t;

template <class C, class O>
class StringT;

// UTF-16 text, the form used almost everywhere.
using WString = StringT<WChar, char>;
// UTF-8 or plain byte text.
using AString = StringT<char, WChar>;

} // namespace ZEK
