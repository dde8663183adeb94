#pragma once

// Calendar arithmetic for the repeat engine. Dates are handled as whole days since 1970-01-01 in the
// proleptic Gregorian calendar, instants as milliseconds since the epoch, both in 64 bits so that any
// four-digit year fits without overflow.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantle::rules::calendar {

using Days = std::int64_t;
using Millis = std::int64_t;

inline constexpr Millis kMillisPerDay = 86'400'000;

struct CivilDate {
    std::int64_t year;
    int month; // 1 to 12
    int day;   // 1 to 31
};

constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

constexpr std::int64_t floor_mod(std::int64_t a, std::int64_t b) {
    return a - floor_div(a, b) * b;
}

constexpr bool is_leap_year(std::int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

constexpr int days_in_month(std::int64_t y, int m) {
    constexpr std::array<int, 12> lengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && is_leap_year(y) ? 29 : lengths[static_cast<std::size_t>(m - 1)];
}

// Howard Hinnant's days_from_civil / civil_from_days, with floor division so years before 1 work too.
constexpr Days days_from_civil(CivilDate date) {
    const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (date.month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

constexpr CivilDate civil_from_days(Days z) {
    z += 719468;
    const std::int64_t era = floor_div(z, 146097);
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// Monday 0 to Sunday 6; 1970-01-01 was a Thursday.
constexpr int weekday_of(Days d) {
    return static_cast<int>(floor_mod(d + 3, 7));
}

// Number of the Monday-started week holding the day.
constexpr std::int64_t week_of(Days d) {
    return floor_div(d + 3, 7);
}

constexpr Days monday_of_week(std::int64_t week) {
    return week * 7 - 3;
}

// Only dates written with four-digit years can be stored and compared as text.
inline constexpr Days kFirstWritableDay = days_from_civil({0, 1, 1});
inline constexpr Days kLastWritableDay = days_from_civil({9999, 12, 31});

constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads exactly `count` ASCII digits at `pos`.
std::optional<int> read_digits(std::string_view s, std::size_t pos, std::size_t count);

// A calendar date written exactly YYYY-MM-DD.
std::optional<Days> parse_date(std::string_view s);
std::string format_date(Days days);

// Exactly HH:MM, 00:00 to 23:59. Gives minutes after midnight.
std::optional<int> parse_time_of_day(std::string_view s);

// The store's instant form, "YYYY-MM-DDTHH:MM:SS.mmmZ"; nothing outside the writable years.
std::optional<std::string> format_instant(Millis ms);

// An RFC 3339 date-time: date, "T", "t" or a blank, time with seconds, optional fraction, and "Z" or a signed
// offset within a day. Gives UTC milliseconds (a finer fraction is cut to milliseconds).
std::optional<Millis> parse_rfc3339(std::string_view s);

// Adds whole months, keeping the day of the month clamped to the target month's length.
Days add_months(Days d, std::int64_t months);

// Converts a local date and time of day in the computer's own zone to UTC seconds. When the local time occurs
// twice the earlier instant wins; when it does not occur at all (clocks set forward), nothing.
std::optional<std::int64_t> local_to_utc(Days day, int minute_of_day);

// Moves an instant by whole calendar days in the computer's own zone, keeping its local wall-clock time (a
// 09:00 reminder stays at 09:00 across a change of the clocks). A time the clocks show twice is the earlier
// instant; a time they skip is read with the offset in force before the change, so it lands as far past the
// change as it was into the gap. This is how the interface's dates (JavaScript's) move a local time too.
std::optional<Millis> add_local_days(Millis instant, Days days);

} // namespace vantle::rules::calendar
