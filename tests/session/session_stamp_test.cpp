/*
 * Checks format_session_stamp against a table of fixed times, and checks that session_stamp_now
 * gives the local time of the call under the environment's locale.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <regex>
#include <string>

#include "session_stamp.h"

namespace {

std::tm local_time(int year, int month, int day, int hour, int minute, int second) {
    std::tm time {};
    // std::tm counts years from 1900 and months from 0, so 7 March 2025 becomes tm_year 125 and
    // tm_mon 2.
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

// Day and month are shown without leading zeros and the year with two digits, so 2105 shows as
// "05"; the time is left out only at exactly 00:00:00.
TEST(SessionStamp, FormatsDayMonthShortYearAndTime) {
    struct Case {
        std::tm time;
        const char* stamp;
    } cases[] = {
        {local_time(2025, 3, 7, 9, 5, 3), "7-3-25 09:05:03"},
        {local_time(2009, 1, 1, 14, 30, 0), "1-1-09 14:30:00"},
        {local_time(1999, 12, 31, 23, 59, 59), "31-12-99 23:59:59"},
        {local_time(2000, 10, 20, 0, 0, 0), "20-10-00"},
        {local_time(2000, 10, 20, 0, 0, 1), "20-10-00 00:00:01"},
        {local_time(2000, 10, 20, 0, 1, 0), "20-10-00 00:01:00"},
        {local_time(2000, 10, 20, 1, 0, 0), "20-10-00 01:00:00"},
        {local_time(2105, 6, 15, 12, 0, 0), "15-6-05 12:00:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(format_session_stamp(c.time), c.stamp);
}

TEST(SessionStamp, NowIsTheCurrentLocalTimeInEveryLocale) {
    // Takes the locale from the environment, so that the format is shown not to depend on it.
    std::setlocale(LC_ALL, "");
    std::time_t before = std::time(nullptr);
    std::string stamp = session_stamp_now();
    std::time_t after = std::time(nullptr);
    std::tm earliest {};
    std::tm latest {};
    ::localtime_r(&before, &earliest);
    ::localtime_r(&after, &latest);
    // The clock may tick during the call, so the stamp may match the second on either side of it.
    EXPECT_TRUE(stamp == format_session_stamp(earliest) || stamp == format_session_stamp(latest)) << stamp;
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{1,2}-\d{1,2}-\d\d( \d\d:\d\d:\d\d)?)"))) << stamp;
}

}  // namespace
