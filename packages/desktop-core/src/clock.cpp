/*
 * Turns clock readings into the text forms kept elsewhere: UTC timestamps with milliseconds, and
 * the local calendar day as YYYY-MM-DD.
 */
#include "vantle/core/clock.hpp"

#include <cstdio>
#include <ctime>

namespace vantle::core {

std::string format_utc_timestamp(std::chrono::system_clock::time_point t) {
    auto ms = std::chrono::floor<std::chrono::milliseconds>(t).time_since_epoch().count();
    // Rounds down rather than toward zero, so the fraction is not negative before 1970: -1 ms
    // gives second -1 and fraction 999, and -1000 ms gives second -1 and fraction 0.
    auto secs = static_cast<std::time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    int frac = static_cast<int>(ms - static_cast<long long>(secs) * 1000);
    std::tm utc{};
    gmtime_r(&secs, &utc);
    char buf[96]; // sized for any int, which silences truncation warnings
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, frac);
    return buf;
}

std::string now_timestamp() {
    return format_utc_timestamp(std::chrono::system_clock::now());
}

std::string today_local() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
}

} // namespace vantle::core
