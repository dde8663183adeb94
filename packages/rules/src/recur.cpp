#include "vantle/rules/recur.hpp"

#include "vantle/rules/calendar.hpp"

#include <array>
#include <ctime>

namespace vantle::rules {

using namespace calendar;

namespace {

constexpr int kMaxSteps = 5000;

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

} // namespace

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
            c = rule->byday.empty() ? c + Days{7} * rule->interval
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
        const auto at = parse_time_of_day(*rule->at);
        if (const auto utc = at ? local_to_utc(*due, *at) : std::nullopt) {
            return format_instant(*utc * 1000);
        }
    }

    if (previous_reminder && previous_reminder->size() >= 19) {
        const auto previous = parse_rfc3339(*previous_reminder);
        const auto from = parse_date(anchor);
        if (previous && from && due) {
            // Whole days on the local calendar: moving the UTC time instead would turn a 09:00 reminder into
            // 10:00 or 08:00 once the clocks change in between.
            tzset();
            if (const auto moved = add_local_days(*previous, *due - *from)) {
                return format_instant(*moved);
            }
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

std::optional<NextTask> hand_off(const Completed& task) {
    // The local day: a daily task done at 20:00 in New York (01:00 UTC the next day) comes back tomorrow,
    // not the day after.
    const std::string completed_day = completion_day(task.completed_at);
    const std::string anchor = task.due_date ? std::string(*task.due_date) : completed_day;
    auto next = next_occurrence_date(task.rule, anchor, completed_day);
    if (!next) {
        return std::nullopt;
    }
    auto reminder = next_reminder_time(task.rule, anchor, next->due_date, task.remind_at);
    return NextTask{std::move(next->due_date), std::move(next->rule), std::move(reminder)};
}

} // namespace vantle::rules
