/*
 * Each check looks at one raw value, or one pair, and answers through its return value: success,
 * with the form to store where there is one, or an Invalid that carries the message.
 */
#include "vantle/rules/validate.hpp"

#include "vantle/rules/repeat_rule.hpp"
#include "vantle/rules/text.hpp"

namespace vantle::rules {
namespace {

using std::unexpected;

constexpr std::size_t kMaxIconBytes = 40;

// Trimming comes before the empty test, so a name of nothing but blanks is refused too; blanks
// inside it stay.
Checked<std::string> non_blank(std::string_view raw, const char* missing) {
    std::string trimmed(text::trim(raw));
    if (trimmed.empty()) {
        return unexpected(Invalid{missing});
    }
    return trimmed;
}

} // namespace

Checked<std::string> task_title(std::string_view raw) {
    return non_blank(raw, "title is required");
}

Checked<void> task_priority(int priority) {
    if (priority < 1 || priority > 4) {
        return unexpected(Invalid{"priority must be 1-4"});
    }
    return {};
}

Checked<std::string> repeat_rule_text(std::string_view text) {
    const auto rule = parse_repeat_rule(text);
    if (!rule) {
        return unexpected(Invalid{"unknown repeat rule"});
    }
    return format_repeat_rule(*rule);
}

// Compares plain text, which follows date order only while both have the same fixed-width form, as
// in 2025-03-09 and 2025-03-10. A missing side passes.
Checked<void> start_and_due(std::optional<std::string_view> start, std::optional<std::string_view> due) {
    if (start && due && *start > *due) {
        return unexpected(Invalid{"the start must be on or before the due date"});
    }
    return {};
}

Checked<std::string> project_name(std::string_view raw) {
    return non_blank(raw, "project name is required");
}

Checked<void> project_icon(std::string_view icon) {
    if (icon.size() > kMaxIconBytes) {
        return unexpected(Invalid{"unknown icon"});
    }
    return {};
}

Checked<std::string> section_name(std::string_view raw) {
    return non_blank(raw, "section name is required");
}

} // namespace vantle::rules
