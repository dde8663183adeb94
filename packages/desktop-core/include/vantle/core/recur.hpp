#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantle::core {

enum class Freq { Daily, Weekly, Monthly, Yearly };

struct RepeatRule {
    Freq freq = Freq::Daily;
    int interval = 1;                 // 1 to 999
    std::vector<int> byday;           // weekdays, Monday 0 to Sunday 6, sorted ascending, no duplicates
    std::optional<std::string> until; // YYYY-MM-DD, last allowed due date
    std::optional<int> count;         // occurrences left, counting the current one
    std::optional<std::string> at;    // HH:MM reminder time of day
    std::optional<std::string> tz;    // kept, never used in a computation
};

std::optional<RepeatRule> parse_repeat_rule(std::string_view text);
std::string format_repeat_rule(const RepeatRule& rule);

struct NextOccurrence {
    std::string due_date; // YYYY-MM-DD
    std::string rule;     // canonical text the next occurrence carries
};

std::optional<NextOccurrence> next_occurrence_date(std::string_view rule, std::string_view anchor,
                                                   std::string_view floor);

// The reminder instant of the next occurrence, in the store's timestamp form, local time taken from the
// computer's own zone (TZ) with its daylight-saving rules.
std::optional<std::string> next_reminder_time(std::string_view rule, std::string_view anchor,
                                              std::string_view next_due,
                                              std::optional<std::string_view> previous_reminder);

// The day a task was completed on, as the person saw it: the local calendar date (computer's own zone) of
// the completion instant. Text that does not read as an RFC 3339 instant keeps its first ten characters, or
// gives "" when shorter.
std::string completion_day(std::string_view completed_at);

} // namespace vantle::core
