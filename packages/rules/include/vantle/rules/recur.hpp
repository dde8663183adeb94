#pragma once

#include "vantle/rules/repeat_rule.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace vantle::rules {

struct NextOccurrence {
    std::string due_date; // YYYY-MM-DD
    std::string rule;     // canonical text the next occurrence carries
};

std::optional<NextOccurrence> next_occurrence_date(std::string_view rule, std::string_view anchor,
                                                   std::string_view floor);

// The reminder instant of the next occurrence, in the store's timestamp form, local time taken from the
// computer's own zone (TZ) with its daylight-saving rules: the rule's AT time on the next due date, else the
// previous reminder moved by whole days keeping its local time of day.
std::optional<std::string> next_reminder_time(std::string_view rule, std::string_view anchor,
                                              std::string_view next_due,
                                              std::optional<std::string_view> previous_reminder);

// The day a task was completed on, as the person saw it: the local calendar date (computer's own zone) of
// the completion instant. Text that does not read as an RFC 3339 instant keeps its first ten characters, or
// gives "" when shorter.
std::string completion_day(std::string_view completed_at);

// A repeating task that has just been completed, as the hand-off reads it.
struct Completed {
    std::string_view completed_at;            // the completion instant, RFC 3339
    std::string_view rule;                    // its repeat rule
    std::optional<std::string_view> due_date; // YYYY-MM-DD, or none
    std::optional<std::string_view> remind_at;
};

// What the next occurrence of a completed task carries.
struct NextTask {
    std::string due_date;
    std::string rule;
    std::optional<std::string> remind_at;
};

// The hand-off on completion: the anchor is the due date, or the local completion day when there is none;
// the next occurrence falls after the completion day. Nothing when the series has ended.
std::optional<NextTask> hand_off(const Completed& task);

} // namespace vantle::rules
