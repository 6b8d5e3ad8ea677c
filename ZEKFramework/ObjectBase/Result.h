// Result codes in the HRESULT manner: 0 success, positive successes with a
// meaning, negative failures.
#pragma once

#include <cstdint>

using ZEKRESULT = std::int32_t;

constexpr ZEKRESULT S_OK = 0;
constexpr ZEKRESULT S_FALSE = 1;
constexpr ZEKRESULT E_NOTIMPL = static_cast<ZEKRESULT>(0x80004001u);
constexpr ZEKRESULT E_ABORT = static_cast<ZEKRESULT>(0x80004004u);
constexpr ZEKRESULT E_FAIL = static_cast<ZEKRESULT>(0x80004005u);
constexpr ZEKRESULT E_OUTOFMEMORY = static_cast<ZEKRESULT>(0x8007000Eu);
constexpr ZEKRESULT E_INVALIDARG = static_cast<ZEKRESULT>(0x80070057u);

constexpr bool SUCCEEDED(ZEKRESULT r)
{
    return r >= 0;
}
constexpr bool FAILED(ZEKRESULT r)
{
    return r < 0;
}
