#include "vantle/core/recur.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <initializer_list>

namespace vantle::core {
namespace {

// Dates are handled as whole days since 1970-01-01 in the proleptic Gregorian calendar, instants as
// milliseconds since the epoch, both in 64 bits so that any four-digit year fits without overflow.
using Days = std::int64_t;
using Millis = std::int64_t;

constexpr Millis kMillisPerDay = 86'400'000;
constexpr int kMaxSteps = 5000;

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
constexpr Days kFirstWritableDay = days_from_civil({0, 1, 1});
constexpr Days kLastWritableDay = days_from_civil({9999, 12, 31});

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Reads exactly `count` ASCII digits at `pos`.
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

// A calendar date written exactly YYYY-MM-DD.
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

// The store's instant form, "YYYY-MM-DDTHH:MM:SS.mmmZ". Our own formatter rather than the clock's, because
// std::chrono::system_clock counts nanoseconds and cannot hold instants past the year 2262.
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

// Unicode white space counts as a blank, so a no-break space pasted into a rule is trimmed like a space.
constexpr std::array<std::string_view, 25> kBlanks{
    " ",      "\t",     "\n",     "\v",     "\f",     "\r",     "\u0085", "\u00A0", "\u1680",
    "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008",
    "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};

// Length of the blank UTF-8 encoded at the start (or end) of `s`, 0 when there is none.
std::size_t leading_blank(std::string_view s) {
    const auto found = std::ranges::find_if(kBlanks, [&](std::string_view b) { return s.starts_with(b); });
    return found == kBlanks.end() ? 0 : found->size();
}

std::size_t trailing_blank(std::string_view s) {
    const auto found = std::ranges::find_if(kBlanks, [&](std::string_view b) { return s.ends_with(b); });
    return found == kBlanks.end() ? 0 : found->size();
}

std::string_view trim(std::string_view s) {
    while (std::size_t n = leading_blank(s)) {
        s.remove_prefix(n);
    }
    while (std::size_t n = trailing_blank(s)) {
        s.remove_suffix(n);
    }
    return s;
}

std::string to_upper_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return out;
}

struct Preset {
    std::string_view word;
    std::string_view rule;
};

constexpr std::array<Preset, 6> kPresets{{
    {"daily", "FREQ=DAILY"},
    {"weekdays", "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"},
    {"weekly", "FREQ=WEEKLY"},
    {"biweekly", "FREQ=WEEKLY;INTERVAL=2"},
    {"monthly", "FREQ=MONTHLY"},
    {"yearly", "FREQ=YEARLY"},
}};

constexpr std::array<std::string_view, 7> kWeekdayCodes{"MO", "TU", "WE", "TH", "FR", "SA", "SU"};

constexpr std::array<std::string_view, 4> kFreqNames{"DAILY", "WEEKLY", "MONTHLY", "YEARLY"};

std::string_view freq_name(Freq f) {
    return kFreqNames[static_cast<std::size_t>(f)];
}

// INTERVAL and COUNT: a decimal integer 1 to 999 with an optional leading "+"; leading zeros are allowed.
std::optional<int> parse_small_count(std::string_view s) {
    if (s.starts_with('+')) {
        s.remove_prefix(1);
    }
    if (s.empty()) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : s) {
        if (!is_digit(c)) {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > 999) {
            return std::nullopt;
        }
    }
    if (value < 1) {
        return std::nullopt;
    }
    return value;
}

// AT: exactly HH:MM, 00:00 to 23:59. Gives minutes after midnight.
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

std::optional<std::vector<int>> parse_byday(std::string_view s) {
    std::array<bool, 7> days{};
    while (true) {
        const std::size_t comma = s.find(',');
        const std::string code = to_upper_ascii(trim(s.substr(0, comma)));
        const auto found = std::ranges::find(kWeekdayCodes, code);
        if (found == kWeekdayCodes.end()) {
            return std::nullopt;
        }
        days[static_cast<std::size_t>(found - kWeekdayCodes.begin())] = true;
        if (comma == std::string_view::npos) {
            break;
        }
        s.remove_prefix(comma + 1);
    }
    std::vector<int> out;
    for (int d = 0; d < 7; ++d) {
        if (days[static_cast<std::size_t>(d)]) {
            out.push_back(d);
        }
    }
    return out;
}

enum class Key { Freq, Interval, ByDay, Until, Count, At, Tz };
constexpr std::array<std::string_view, 7> kKeyNames{"FREQ",  "INTERVAL", "BYDAY", "UNTIL",
                                                    "COUNT", "AT",       "TZ"};

// Decodes one KEY=VALUE value into the rule; false when the value does not decode.
bool apply_value(RepeatRule& rule, Key key, std::string_view value) {
    switch (key) {
    case Key::Freq: {
        const auto found = std::ranges::find(kFreqNames, to_upper_ascii(value));
        if (found == kFreqNames.end()) {
            return false;
        }
        rule.freq = static_cast<Freq>(found - kFreqNames.begin());
        return true;
    }
    case Key::Interval:
    case Key::Count: {
        const auto n = parse_small_count(value);
        if (!n) {
            return false;
        }
        if (key == Key::Interval) {
            rule.interval = *n;
        } else {
            rule.count = *n;
        }
        return true;
    }
    case Key::ByDay: {
        auto days = parse_byday(value);
        if (!days) {
            return false;
        }
        rule.byday = std::move(*days);
        return true;
    }
    case Key::Until:
        if (!parse_date(value)) {
            return false;
        }
        rule.until = std::string(value);
        return true;
    case Key::At:
        if (!parse_time_of_day(value)) {
            return false;
        }
        rule.at = std::string(value);
        return true;
    case Key::Tz:
        rule.tz = std::string(value);
        return true;
    }
    return false;
}

// Adds whole months, keeping the day of the month clamped to the target month's length.
Days add_months(Days d, std::int64_t months) {
    const CivilDate c = civil_from_days(d);
    const std::int64_t total = c.year * 12 + (c.month - 1) + months;
    const std::int64_t year = floor_div(total, 12);
    const int month = static_cast<int>(floor_mod(total, 12)) + 1;
    return days_from_civil({year, month, std::min(c.day, days_in_month(year, month))});
}

// The next day after `c` whose weekday is in `byday` and whose Monday-started week is a whole multiple of
// `interval` weeks after the anchor's week. Skips inactive weeks in one jump.
Days next_weekly_byday(Days c, Days anchor, int interval, const std::array<bool, 7>& byday) {
    const std::int64_t anchor_week = week_of(anchor);
    Days d = c + 1;
    while (true) {
        const std::int64_t weeks = week_of(d) - anchor_week;
        if (floor_mod(weeks, interval) != 0) {
            d = monday_of_week(anchor_week + (floor_div(weeks, interval) + 1) * interval);
            continue;
        }
        if (byday[static_cast<std::size_t>(weekday_of(d))]) {
            return d;
        }
        ++d;
    }
}

// A local wall-clock time is valid at `t` when the computer's zone shows exactly those fields there.
bool shows_local_time(std::time_t t, const std::tm& wanted) {
    std::tm got{};
    if (localtime_r(&t, &got) == nullptr) {
        return false;
    }
    return got.tm_year == wanted.tm_year && got.tm_mon == wanted.tm_mon && got.tm_mday == wanted.tm_mday &&
           got.tm_hour == wanted.tm_hour && got.tm_min == wanted.tm_min && got.tm_sec == 0;
}

// Converts a local date and time of day in the computer's own zone to UTC seconds. When the local time occurs
// twice the earlier instant wins; when it does not occur at all (clocks set forward), nothing.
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

// An RFC 3339 date-time: date, "T", "t" or a blank, time with seconds, optional fraction, and "Z" or a signed
// offset within a day. Gives UTC milliseconds (a finer fraction is cut to milliseconds).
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

} // namespace

std::optional<RepeatRule> parse_repeat_rule(std::string_view text) {
    std::string_view body = trim(text);
    for (const Preset& preset : kPresets) {
        if (body == preset.word) {
            body = preset.rule;
            break;
        }
    }

    RepeatRule rule;
    std::array<bool, kKeyNames.size()> seen{};
    while (true) {
        const std::size_t semicolon = body.find(';');
        const std::string_view piece = body.substr(0, semicolon);
        const std::size_t equals = piece.find('=');
        // An empty piece (say after a trailing ";") has no "=" either.
        if (equals == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string key_name = to_upper_ascii(trim(piece.substr(0, equals)));
        const std::string_view value = trim(piece.substr(equals + 1));
        const auto found = std::ranges::find(kKeyNames, key_name);
        if (found == kKeyNames.end() || value.empty()) {
            return std::nullopt;
        }
        const auto index = static_cast<std::size_t>(found - kKeyNames.begin());
        if (seen[index] || !apply_value(rule, static_cast<Key>(index), value)) {
            return std::nullopt;
        }
        seen[index] = true;
        if (semicolon == std::string_view::npos) {
            break;
        }
        body.remove_prefix(semicolon + 1);
    }

    const bool has_freq = seen[static_cast<std::size_t>(Key::Freq)];
    if (!has_freq || (!rule.byday.empty() && rule.freq != Freq::Weekly) || (rule.tz && !rule.at)) {
        return std::nullopt;
    }
    return rule;
}

std::string format_repeat_rule(const RepeatRule& rule) {
    std::string out = "FREQ=";
    out += freq_name(rule.freq);
    if (rule.interval >= 2) {
        out += ";INTERVAL=" + std::to_string(rule.interval);
    }
    std::array<bool, 7> days{};
    for (int d : rule.byday) {
        if (d >= 0 && d < 7) {
            days[static_cast<std::size_t>(d)] = true;
        }
    }
    std::string codes;
    for (std::size_t d = 0; d < days.size(); ++d) {
        if (days[d]) {
            codes += codes.empty() ? "" : ",";
            codes += kWeekdayCodes[d];
        }
    }
    if (!codes.empty()) {
        out += ";BYDAY=" + codes;
    }
    if (rule.until) {
        out += ";UNTIL=" + *rule.until;
    }
    if (rule.count) {
        out += ";COUNT=" + std::to_string(*rule.count);
    }
    if (rule.at) {
        out += ";AT=" + *rule.at;
        if (rule.tz) {
            out += ";TZ=" + *rule.tz;
        }
    }
    for (const Preset& preset : kPresets) {
        if (out == preset.rule) {
            return std::string(preset.word);
        }
    }
    return out;
}

std::optional<NextOccurrence> next_occurrence_date(std::string_view rule_text, std::string_view anchor_text,
                                                   std::string_view floor_text) {
    const auto rule = parse_repeat_rule(rule_text);
    if (!rule || rule->count == 1) {
        return std::nullopt;
    }
    const auto anchor = parse_date(anchor_text);
    if (!anchor) {
        return std::nullopt;
    }
    const Days floor = parse_date(floor_text).value_or(*anchor);

    std::array<bool, 7> byday{};
    for (int d : rule->byday) {
        byday[static_cast<std::size_t>(d)] = true;
    }

    Days c = *anchor;
    bool passed = false;
    for (int step = 0; step < kMaxSteps && !passed; ++step) {
        switch (rule->freq) {
        case Freq::Daily:
            c += rule->interval;
            break;
        case Freq::Weekly:
            c = rule->byday.empty() ? c + 7 * rule->interval
                                    : next_weekly_byday(c, *anchor, rule->interval, byday);
            break;
        case Freq::Monthly:
            c = add_months(c, rule->interval);
            break;
        case Freq::Yearly:
            c = add_months(c, 12 * static_cast<std::int64_t>(rule->interval));
            break;
        }
        passed = c > floor;
    }
    // A date past the year 9999 cannot be written as YYYY-MM-DD, so the series ends there.
    if (!passed || c > kLastWritableDay) {
        return std::nullopt;
    }

    std::string due = format_date(c);
    if (rule->until && due > *rule->until) {
        return std::nullopt;
    }
    RepeatRule next_rule = *rule;
    if (next_rule.count) {
        --*next_rule.count;
    }
    return NextOccurrence{std::move(due), format_repeat_rule(next_rule)};
}

std::optional<std::string> next_reminder_time(std::string_view rule_text, std::string_view anchor,
                                              std::string_view next_due,
                                              std::optional<std::string_view> previous_reminder) {
    const auto rule = parse_repeat_rule(rule_text);
    const auto due = parse_date(next_due);
    if (rule && rule->at && due) {
        // Pick up the computer's current zone; localtime_r alone does not re-read it.
        tzset();
        if (const auto utc = local_to_utc(*due, *parse_time_of_day(*rule->at))) {
            return format_instant(*utc * 1000);
        }
    }

    if (previous_reminder && previous_reminder->size() >= 19) {
        const auto previous = parse_rfc3339(*previous_reminder);
        const auto from = parse_date(anchor);
        if (previous && from && due) {
            return format_instant(*previous + (*due - *from) * kMillisPerDay);
        }
    }
    return std::nullopt;
}

std::string completion_day(std::string_view completed_at) {
    if (const auto ms = parse_rfc3339(completed_at)) {
        const std::time_t t = static_cast<std::time_t>(floor_div(*ms, 1000));
        std::tm local{};
        if (localtime_r(&t, &local)) {
            const CivilDate c{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
            const Days d = days_from_civil(c);
            if (d >= kFirstWritableDay && d <= kLastWritableDay) {
                return format_date(d);
            }
        }
    }
    return completed_at.size() >= 10 ? std::string(completed_at.substr(0, 10)) : std::string();
}

} // namespace vantle::core
