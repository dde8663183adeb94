#pragma once

#include <chrono>
#include <string>

namespace vantle::core {

// "2025-03-01T09:30:00.000Z": UTC with exactly three fraction digits.
std::string format_utc_timestamp(std::chrono::system_clock::time_point t);
std::string now_timestamp();

// Today's calendar date in the computer's own time zone, "YYYY-MM-DD".
std::string today_local();

} // namespace vantle::core
