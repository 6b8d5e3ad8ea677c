// A monotonic millisecond tick and the local wall-clock time.
#pragma once

#include <cstdint>

namespace ZEK::Platform {

// Milliseconds since an arbitrary start; wraps around after 2^32 ms.
std::uint32_t GetTickCount();

// The local time: year (e.g. 2026), month 1-12, day of the week 0-6 (0 is
// Sunday), day of the month 1-31, hour 0-23, minute 0-59, second 0-60,
// milliseconds 0-999.
struct LocalTime {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t dayOfWeek = 0;
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t milliseconds = 0;
};

// The local time now; false (out untouched) when the system cannot tell it.
bool GetLocalTime(LocalTime& out);

} // namespace ZEK::Platform
