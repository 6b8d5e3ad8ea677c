// Internal helpers of the string implementation: UTF conversion, case-insensitive
// comparison, number parsing and the printf-style formatter.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace ZEK::Detail {

// Results of the UTF conversions.
enum ConversionResult : int {
    kConversionOK = 0,
    kSourceExhausted = 1, // the input ends inside a character
    kTargetExhausted = 2, // the output space ends
    kSourceIllegal = 3,   // the input holds a sequence that is not allowed
};

// Stands for bytes that are no UTF-8 text.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Lenient UTF-16 to UTF-8: a surrogate that is not part of a pair is written as
// the 3-byte sequence of its own value; a high surrogate as the last input unit
// stops with kSourceExhausted. source and target advance over what was converted.
ConversionResult ConvertUtf16ToUtf8(const char16_t*& source, const char16_t* sourceEnd, char*& target, char* targetEnd);
// UTF-8 to UTF-16 of the whole input: each byte sequence that is no character
// (see ScanUtf8 in StringConvert.cpp: over-long forms, surrogates, values above
// U+10FFFF, stray continuation bytes, lead bytes from 0xF5) becomes one
// U+FFFD, and the conversion goes on after it. The result tells the first such
// sequence: kSourceIllegal, or kSourceExhausted when the input ends inside a
// character. Only a full target stops it early (kTargetExhausted); one UTF-16
// unit per input byte is always room enough. source and target advance over
// what was converted.
ConversionResult ConvertUtf8ToUtf16(const char*& source, const char* sourceEnd, char16_t*& target, char16_t* targetEnd);

// Case-insensitive comparison of two zero-terminated texts (simple case mapping
// to lower case), -1, 0 or 1.
int CompareNoCase(const char16_t* a, const char16_t* b);
int CompareNoCase(const char* a, const char* b);

// The leading number of a text after white space, in the C locale; 0 without one.
double ParseDouble(const char16_t* text);
// As above; values beyond the int range give INT_MAX or INT_MIN.
int ParseInt(const char16_t* text);

// printf-style formatting into buffer (capacity characters including the
// terminator, at least 1). The output is cut to capacity - 1 characters; returns
// the number of characters written before the terminator.
int FormatInto(char16_t* buffer, int capacity, const char16_t* format, va_list* args);
int FormatInto(char* buffer, int capacity, const char* format, va_list* args);

} // namespace ZEK::Detail
