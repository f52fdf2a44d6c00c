#pragma once

#include <ctime>
#include <string>

// The time of a saved session as "day-month-yy hh:mm:ss" (7-3-25 09:05:03),
// or the date alone at the first second of a day; the same in every
// locale.
std::string format_session_stamp(const std::tm& ATime);

// The current local time in that form.
std::string session_stamp_now();
