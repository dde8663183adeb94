#pragma once

#include "vantle/core/repeat_rule.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vantle::core {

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
