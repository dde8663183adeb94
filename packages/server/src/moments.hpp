#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace vantle::server {

// Times in the account tables are milliseconds since 1970, UTC.
std::int64_t to_millis(std::chrono::system_clock::time_point t);
std::chrono::system_clock::time_point from_millis(std::int64_t ms);

// "2026-12-15T15:19:48.123Z": the moment form of the wire records.
std::string format_moment(std::int64_t ms);

} // namespace vantle::server
