/*
 * Formats a broken-down time as day-month-two-digit-year and adds the clock time unless it is
 * exactly midnight; session_stamp_now supplies the current local time through localtime_r.
 */
#include "session_stamp.h"

#include <cstdio>

std::string format_session_stamp(const std::tm& ATime) {
    int year = (ATime.tm_year + 1900) % 100;
    // A negative year leaves a negative remainder, e.g. -1 % 100 is -1, which becomes 99.
    if (year < 0)
        year += 100;
    char text[64];
    int length = std::snprintf(text, sizeof text, "%d-%d-%02d", ATime.tm_mday, ATime.tm_mon + 1, year);
    if (ATime.tm_hour != 0 || ATime.tm_min != 0 || ATime.tm_sec != 0)
        std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), " %02d:%02d:%02d",
                      ATime.tm_hour, ATime.tm_min, ATime.tm_sec);
    return text;
}

std::string session_stamp_now() {
    std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    return format_session_stamp(local);
}
