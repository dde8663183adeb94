// Feeds arbitrary rule texts, dates and reminders to the repeat engine. Besides crashes and sanitizer reports
// it aborts when canonical text does not read back to itself, or when a next due date or reminder disagrees
// with a plain reference computed here from the C library's calendar (timegm/gmtime_r/localtime_r).
#include "vantle/rules/recur.hpp"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using vantle::rules::Freq;
using vantle::rules::RepeatRule;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "recur_fuzz: %s\n", what);
        std::abort();
    }
}

std::int64_t days_of(int y, int m, int d) {
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    return static_cast<std::int64_t>(timegm(&t)) / 86400;
}

// Reads YYYY-MM-DD the way the store writes it; nothing when the text is not such a date.
std::optional<std::int64_t> date_days(const std::string& s) {
    int y = 0;
    int m = 0;
    int d = 0;
    if (s.size() != 10 || s[4] != '-' || s[7] != '-' ||
        !std::all_of(s.begin(), s.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); }) ||
        std::sscanf(s.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1) {
        return std::nullopt;
    }
    const std::int64_t days = days_of(y, m, d);
    // timegm normalises 02-30 to 03-02; a real date reads back unchanged.
    const auto t = static_cast<std::time_t>(days * 86400);
    std::tm back{};
    gmtime_r(&t, &back);
    if (back.tm_mday != d || back.tm_mon != m - 1) {
        return std::nullopt;
    }
    return days;
}

std::tm utc_fields(std::int64_t seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm out{};
    gmtime_r(&t, &out);
    return out;
}

std::string date_text(std::int64_t days) {
    const std::tm t = utc_fields(days * 86400);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return buf;
}

std::optional<std::string> instant_text(std::int64_t ms) {
    const std::int64_t seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
    const std::tm t = utc_fields(seconds);
    if (t.tm_year + 1900 < 0 || t.tm_year + 1900 > 9999) {
        return std::nullopt;
    }
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(ms - seconds * 1000));
    return std::string(buf);
}

// Monday 0 to Sunday 6.
int weekday(std::int64_t days) {
    return (utc_fields(days * 86400).tm_wday + 6) % 7;
}

std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

std::string fuzzed_date(FuzzedDataProvider& in) {
    switch (in.ConsumeIntegralInRange(0, 7)) {
    case 0:
        return in.ConsumeRandomLengthString(12);
    case 1: {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", in.ConsumeIntegralInRange(0, 9999),
                      in.ConsumeIntegralInRange(0, 13), in.ConsumeIntegralInRange(0, 32));
        return buf;
    }
    default: {
        const int y =
            in.ConsumeBool() ? in.ConsumeIntegralInRange(1990, 2060) : in.ConsumeIntegralInRange(0, 9999);
        const int m = in.ConsumeIntegralInRange(1, 12);
        char buf[32];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, in.ConsumeIntegralInRange(1, 31));
        return date_days(buf) ? buf : date_text(days_of(y, m, 28));
    }
    }
}

bool same_rule(const RepeatRule& a, const RepeatRule& b) {
    return a.freq == b.freq && a.interval == b.interval && a.byday == b.byday && a.until == b.until &&
           a.count == b.count && a.at == b.at && a.tz == b.tz;
}

// Canonical text reads back to the same rule and is written again unchanged.
void check_fixed_point(const RepeatRule& rule) {
    const std::string text = vantle::rules::format_repeat_rule(rule);
    const auto again = vantle::rules::parse_repeat_rule(text);
    check(again.has_value(), "canonical text does not parse");
    check(same_rule(rule, *again), "canonical text reads back as another rule");
    check(vantle::rules::format_repeat_rule(*again) == text, "canonical text is not a fixed point");
}

// The next due date of a daily or plain weekly rule, straight from its definition.
std::optional<std::string> expected_simple_next(const RepeatRule& rule, std::int64_t anchor,
                                                std::int64_t floor) {
    const std::int64_t step = (rule.freq == Freq::Daily ? 1 : 7) * static_cast<std::int64_t>(rule.interval);
    const std::int64_t k = floor_div(std::max(anchor, floor) - anchor, step) + 1;
    const std::int64_t due = anchor + k * step;
    if (k > 5000 || due > days_of(9999, 12, 31)) {
        return std::nullopt;
    }
    std::string text = date_text(due);
    if (rule.until && text > *rule.until) {
        return std::nullopt;
    }
    return text;
}

bool qualifies_weekly(const RepeatRule& rule, std::int64_t anchor, std::int64_t day) {
    const std::int64_t weeks = floor_div(day + 3, 7) - floor_div(anchor + 3, 7);
    return weeks % rule.interval == 0 && std::ranges::find(rule.byday, weekday(day)) != rule.byday.end();
}

void check_next(const std::optional<RepeatRule>& rule, const std::string& anchor_text,
                const std::string& floor_text, const std::optional<vantle::rules::NextOccurrence>& next) {
    const auto anchor = date_days(anchor_text);
    if (!rule || rule->count == 1 || !anchor) {
        check(!next, "a next occurrence without a rule, a count left or an anchor");
        return;
    }
    const std::int64_t floor = date_days(floor_text).value_or(*anchor);
    const std::int64_t bar = std::max(*anchor, floor);
    if (rule->freq == Freq::Daily || (rule->freq == Freq::Weekly && rule->byday.empty())) {
        const auto expected = expected_simple_next(*rule, *anchor, floor);
        check(expected == (next ? std::optional(next->due_date) : std::nullopt),
              "daily or weekly step differs");
    }
    if (!next) {
        return;
    }
    const auto due = date_days(next->due_date);
    check(due.has_value() && date_text(*due) == next->due_date, "next due date is not a date");
    check(*due > bar, "next due date does not pass the anchor and the floor");
    check(!rule->until || next->due_date <= *rule->until, "next due date is past UNTIL");
    if (rule->freq == Freq::Weekly && !rule->byday.empty()) {
        check(qualifies_weekly(*rule, *anchor, *due), "weekly day not in BYDAY or in an off week");
        for (std::int64_t d = bar + 1; d < *due; ++d) {
            check(!qualifies_weekly(*rule, *anchor, d), "weekly step skipped a matching day");
        }
    }
    if (rule->freq == Freq::Monthly || rule->freq == Freq::Yearly) {
        const std::tm a = utc_fields(*anchor * 86400);
        const std::tm n = utc_fields(*due * 86400);
        const std::int64_t months = (n.tm_year - a.tm_year) * 12LL + (n.tm_mon - a.tm_mon);
        const std::int64_t unit =
            (rule->freq == Freq::Yearly ? 12 : 1) * static_cast<std::int64_t>(rule->interval);
        check(months % unit == 0 && n.tm_mday <= a.tm_mday, "monthly step lands off its months or day");
    }
    const auto carried = vantle::rules::parse_repeat_rule(next->rule);
    check(carried.has_value() && vantle::rules::format_repeat_rule(*carried) == next->rule,
          "carried rule is not canonical");
    RepeatRule lowered = *rule;
    if (lowered.count) {
        --*lowered.count;
    }
    check(same_rule(*carried, lowered), "carried rule is not the rule with COUNT lowered");
}

// The earliest instant at which the computer's zone shows a wall-clock time (counted like UTC seconds), found
// through the offsets in force around it rather than through mktime; nothing when the clocks skip it.
std::optional<std::int64_t> earliest_instant_showing(std::int64_t wall) {
    std::optional<std::int64_t> best;
    for (std::int64_t around : {-86400, 0, 86400}) {
        const auto probe = static_cast<std::time_t>(wall + around);
        std::tm near{};
        localtime_r(&probe, &near);
        const auto t = static_cast<std::time_t>(wall - near.tm_gmtoff);
        std::tm shown{};
        localtime_r(&t, &shown);
        if (timegm(&shown) == wall && (!best || t < *best)) {
            best = t;
        }
    }
    return best;
}

std::optional<std::int64_t> earliest_wall_instant(std::int64_t day, const std::string& at) {
    return earliest_instant_showing(day * 86400 + std::stoi(at.substr(0, 2)) * 3600 +
                                    std::stoi(at.substr(3, 2)) * 60);
}

// What the zone's clock reads at `t`, counted like UTC seconds.
std::int64_t wall_reading(std::int64_t t) {
    const auto time = static_cast<std::time_t>(t);
    std::tm local{};
    localtime_r(&time, &local);
    return timegm(&local);
}

// The instant of a wall-clock time the way the interface's dates read one: the earliest that shows it, or,
// when the clocks skip it, the time read with the offset from just before the change (found by bisection).
std::int64_t reference_instant(std::int64_t wall) {
    if (const auto t = earliest_instant_showing(wall)) {
        return *t;
    }
    std::int64_t before = wall - 16 * 3600;
    std::int64_t after = wall + 16 * 3600;
    while (after - before > 1) {
        const std::int64_t mid = before + (after - before) / 2;
        (wall_reading(mid) > wall ? after : before) = mid;
    }
    return wall - (wall_reading(before) - before);
}

// A previous reminder moved by whole days on the local calendar, keeping its local time of day.
std::optional<std::string> reference_shift(std::int64_t previous_ms, std::int64_t days) {
    const std::int64_t seconds = previous_ms >= 0 ? previous_ms / 1000 : -((-previous_ms + 999) / 1000);
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&time, &local);
    local.tm_mday += static_cast<int>(days);
    const std::int64_t wall = timegm(&local);
    return instant_text(reference_instant(wall) * 1000 + (previous_ms - seconds * 1000));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A zone with daylight saving, so repeated and skipped hours are reached.
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const std::string rule_text = in.ConsumeRandomLengthString(256);
    const auto rule = vantle::rules::parse_repeat_rule(rule_text);
    if (rule) {
        check_fixed_point(*rule);
        check(rule->interval >= 1 && rule->interval <= 999, "interval out of range");
        check(std::ranges::is_sorted(rule->byday) &&
                  std::ranges::adjacent_find(rule->byday) == rule->byday.end(),
              "weekdays not sorted and distinct");
    }

    const std::string anchor = fuzzed_date(in);
    const std::string floor = in.ConsumeBool() ? anchor : fuzzed_date(in);
    const auto next = vantle::rules::next_occurrence_date(rule_text, anchor, floor);
    check_next(rule, anchor, floor, next);

    // A previous reminder either as free text or as a well-formed instant whose UTC value is known here.
    std::string previous;
    std::optional<std::int64_t> previous_ms;
    if (in.ConsumeBool()) {
        previous = in.ConsumeRandomLengthString(40);
    } else {
        const std::string day = fuzzed_date(in);
        const int h = in.ConsumeIntegralInRange(0, 23);
        const int mi = in.ConsumeIntegralInRange(0, 59);
        const int s = in.ConsumeIntegralInRange(0, 59);
        const int ms = in.ConsumeIntegralInRange(0, 999);
        const int offset = in.ConsumeIntegralInRange(-(23 * 60 + 59), 23 * 60 + 59);
        char buf[64];
        if (offset == 0 && in.ConsumeBool()) {
            std::snprintf(buf, sizeof buf, "%sT%02d:%02d:%02d.%03dZ", day.c_str(), h, mi, s, ms);
        } else {
            const int a = offset < 0 ? -offset : offset;
            std::snprintf(buf, sizeof buf, "%s%c%02d:%02d:%02d.%03d%c%02d:%02d", day.c_str(),
                          in.ConsumeBool() ? 'T' : ' ', h, mi, s, ms, offset < 0 ? '-' : '+', a / 60, a % 60);
        }
        previous = buf;
        if (const auto d = date_days(day)) {
            previous_ms = ((*d * 86400 + h * 3600 + mi * 60 + s) - offset * 60LL) * 1000 + ms;
        }
    }
    const std::optional<std::string> prev =
        in.ConsumeBool() ? std::nullopt : std::optional<std::string>(previous);
    const std::string due = next && in.ConsumeBool() ? next->due_date : fuzzed_date(in);
    const auto reminder = vantle::rules::next_reminder_time(rule_text, anchor, due, prev);
    const auto shifted = vantle::rules::next_reminder_time("", anchor, due, prev);

    if (reminder) {
        check(reminder->size() == 24 && (*reminder)[10] == 'T' && reminder->back() == 'Z', "reminder form");
        check(date_days(reminder->substr(0, 10)).has_value(), "reminder date");
    }
    const auto anchor_days = date_days(anchor);
    const auto due_days = date_days(due);
    if (shifted) {
        check(prev && anchor_days && due_days, "shifted a reminder without a reminder, anchor or due date");
    }
    if (prev && previous_ms && anchor_days && due_days) {
        check(shifted == reference_shift(*previous_ms, *due_days - *anchor_days),
              "shifted reminder differs from the reference");
    }
    if (rule && rule->at && due_days) {
        // The wall-clock time when it exists (an instant past the year 9999 cannot be written: nothing),
        // otherwise the shifted previous reminder.
        const auto wall = earliest_wall_instant(*due_days, *rule->at);
        check(reminder == (wall ? instant_text(*wall * 1000) : shifted),
              "reminder differs from the reference");
    } else {
        check(reminder == shifted, "without AT the reminder must be the shifted one");
    }
    return 0;
}
