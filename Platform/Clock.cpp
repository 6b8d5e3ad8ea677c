/*
 * Reads two independent clocks: the tick uses the steady clock, which setting the system time does
 * not move, and the calendar fields use the realtime clock.
 */
#include "Platform/Clock.h"

#include <chrono>
#include <ctime>

namespace ZEK::Platform {

std::uint32_t GetTickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, so 4294967297 ms gives 1.
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

bool GetLocalTime(LocalTime& out)
{
    timespec now{};
    if (::clock_gettime(CLOCK_REALTIME, &now) != 0) {
        return false;
    }
    std::tm parts{};
    if (!::localtime_r(&now.tv_sec, &parts)) {
        return false;
    }
    out.year = parts.tm_year + 1900;
    out.month = parts.tm_mon + 1;
    out.dayOfWeek = parts.tm_wday;
    out.day = parts.tm_mday;
    out.hour = parts.tm_hour;
    out.minute = parts.tm_min;
    out.second = parts.tm_sec;
    out.milliseconds = static_cast<std::int32_t>(now.tv_nsec / 1000000);
    return true;
}

} // namespace ZEK::Platform
