#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantle::rules {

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

} // namespace vantle::rules
