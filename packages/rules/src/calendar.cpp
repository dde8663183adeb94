#include "vantle/rules/calendar.hpp"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <initializer_list>

namespace vantle::rules::calendar {
namespace {

// A local wall-clock time is valid at `t` when the computer's zone shows exactly those fields there.
bool shows_local_time(std::time_t t, const std::tm& wanted) {
    std::tm got{};
    if (localtime_r(&t, &got) == nullptr) {
        return false;
    }
    return got.tm_year == wanted.tm_year && got.tm_mon == wanted.tm_mon && got.tm_mday == wanted.tm_mday &&
           got.tm_hour == wanted.tm_hour && got.tm_min == wanted.tm_min && got.tm_sec == 0;
}

// Seconds east of UTC the computer's zone is at `t`.
std::optional<long> offset_at(std::int64_t t) {
    const auto time = static_cast<std::time_t>(t);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) {
        return std::nullopt;
    }
    return local.tm_gmtoff;
}

constexpr std::int64_t kSecondsPerDay = 86'400;

// The UTC second at which the computer's zone shows `wall` (a local time counted like UTC seconds).
std::optional<std::int64_t> wall_to_utc(std::int64_t wall) {
    // Any change of the offset that touches this wall time lies between the offsets a day either side.
    const auto before = offset_at(wall - kSecondsPerDay);
    const auto after = offset_at(wall + kSecondsPerDay);
    if (!before || !after) {
        return std::nullopt;
    }
    // The larger offset gives the earlier instant: a time shown twice is the first one.
    for (const long offset : {std::max(*before, *after), std::min(*before, *after)}) {
        if (offset_at(wall - offset) == offset) {
            return wall - offset;
        }
    }
    // Neither offset shows it: the clocks went forward over it.
    return wall - *before;
}

} // namespace

std::optional<int> read_digits(std::string_view s, std::size_t pos, std::size_t count) {
    if (pos + count > s.size()) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        if (!is_digit(s[i])) {
            return std::nullopt;
        }
        value = value * 10 + (s[i] - '0');
    }
    return value;
}

std::optional<Days> parse_date(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') {
        return std::nullopt;
    }
    const auto y = read_digits(s, 0, 4);
    const auto m = read_digits(s, 5, 2);
    const auto d = read_digits(s, 8, 2);
    if (!y || !m || !d || *m < 1 || *m > 12 || *d < 1 || *d > days_in_month(*y, *m)) {
        return std::nullopt;
    }
    return days_from_civil({*y, *m, *d});
}

std::string format_date(Days days) {
    const CivilDate c = civil_from_days(days);
    std::array<char, 64> buf{};
    std::snprintf(buf.data(), buf.size(), "%04lld-%02d-%02d", static_cast<long long>(c.year), c.month, c.day);
    return buf.data();
}

std::optional<int> parse_time_of_day(std::string_view s) {
    if (s.size() != 5 || s[2] != ':') {
        return std::nullopt;
    }
    const auto h = read_digits(s, 0, 2);
    const auto m = read_digits(s, 3, 2);
    if (!h || !m || *h > 23 || *m > 59) {
        return std::nullopt;
    }
    return *h * 60 + *m;
}

// Our own formatter rather than the clock's, because std::chrono::system_clock counts nanoseconds and cannot
// hold instants past the year 2262.
std::optional<std::string> format_instant(Millis ms) {
    const Days days = floor_div(ms, kMillisPerDay);
    if (days < kFirstWritableDay || days > kLastWritableDay) {
        return std::nullopt;
    }
    const CivilDate c = civil_from_days(days);
    const std::int64_t in_day = ms - days * kMillisPerDay;
    std::array<char, 64> buf{};
    std::snprintf(buf.data(), buf.size(), "%04lld-%02d-%02dT%02d:%02d:%02d.%03dZ",
                  static_cast<long long>(c.year), c.month, c.day, static_cast<int>(in_day / 3'600'000),
                  static_cast<int>(in_day / 60'000 % 60), static_cast<int>(in_day / 1000 % 60),
                  static_cast<int>(in_day % 1000));
    return std::string(buf.data());
}

std::optional<Millis> parse_rfc3339(std::string_view s) {
    if (s.size() < 20) {
        return std::nullopt;
    }
    const auto day = parse_date(s.substr(0, 10));
    const char sep = s[10];
    if (!day || (sep != 'T' && sep != 't' && sep != ' ')) {
        return std::nullopt;
    }
    const auto h = read_digits(s, 11, 2);
    const auto mi = read_digits(s, 14, 2);
    const auto sec = read_digits(s, 17, 2);
    if (s[13] != ':' || s[16] != ':' || !h || !mi || !sec || *h > 23 || *mi > 59 || *sec > 59) {
        return std::nullopt;
    }
    std::size_t pos = 19;
    int millis = 0;
    if (s[pos] == '.') {
        ++pos;
        const std::size_t first = pos;
        while (pos < s.size() && is_digit(s[pos])) {
            if (pos - first < 3) {
                millis = millis * 10 + (s[pos] - '0');
            }
            ++pos;
        }
        if (pos == first) {
            return std::nullopt;
        }
        for (std::size_t k = pos - first; k < 3; ++k) {
            millis *= 10;
        }
    }
    if (pos >= s.size()) {
        return std::nullopt;
    }
    int offset_minutes = 0;
    const std::string_view zone = s.substr(pos);
    if (zone == "Z" || zone == "z") {
        offset_minutes = 0;
    } else {
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-') || zone[3] != ':') {
            return std::nullopt;
        }
        const auto oh = read_digits(zone, 1, 2);
        const auto om = read_digits(zone, 4, 2);
        if (!oh || !om || *oh > 23 || *om > 59) {
            return std::nullopt;
        }
        offset_minutes = (*oh * 60 + *om) * (zone[0] == '-' ? -1 : 1);
    }
    return *day * kMillisPerDay + ((*h * 60 + *mi - offset_minutes) * 60 + *sec) * Millis{1000} + millis;
}

Days add_months(Days d, std::int64_t months) {
    const CivilDate c = civil_from_days(d);
    const std::int64_t total = c.year * 12 + (c.month - 1) + months;
    const std::int64_t year = floor_div(total, 12);
    const int month = static_cast<int>(floor_mod(total, 12)) + 1;
    return days_from_civil({year, month, std::min(c.day, days_in_month(year, month))});
}

std::optional<std::int64_t> local_to_utc(Days day, int minute_of_day) {
    const CivilDate c = civil_from_days(day);
    std::tm wanted{};
    wanted.tm_year = static_cast<int>(c.year - 1900);
    wanted.tm_mon = c.month - 1;
    wanted.tm_mday = c.day;
    wanted.tm_hour = minute_of_day / 60;
    wanted.tm_min = minute_of_day % 60;

    // Asking mktime once as standard time and once as summer time finds both readings of a repeated hour.
    // glibc also answers the summer-time question with the zone's other offset when a change of its standard
    // offset repeats an hour, so such hours come out right too.
    std::optional<std::int64_t> best;
    for (int isdst : {0, 1}) {
        std::tm probe = wanted;
        probe.tm_isdst = isdst;
        const std::time_t t = std::mktime(&probe);
        if (shows_local_time(t, wanted) && (!best || t < *best)) {
            best = t;
        }
    }
    return best;
}

std::optional<Millis> add_local_days(Millis instant, Days days) {
    const std::int64_t seconds = floor_div(instant, 1000);
    const auto offset = offset_at(seconds);
    if (!offset) {
        return std::nullopt;
    }
    const auto moved = wall_to_utc(seconds + *offset + days * kSecondsPerDay);
    if (!moved) {
        return std::nullopt;
    }
    return *moved * 1000 + (instant - seconds * 1000);
}

} // namespace vantle::rules::calendar
