#pragma once

// What a valid field of a task, project or section looks like, and the form it is stored in. Every program
// that writes records checks them here, so the stores refuse the same input with the same words.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace vantle::rules {

// A refused field; the message is the text the person sees.
struct Invalid {
    std::string message;
};

template <typename T> using Checked = std::expected<T, Invalid>;

// The title without its blanks at the ends; blanks alone are no title.
Checked<std::string> task_title(std::string_view raw);

// 1 (the highest) to 4.
Checked<void> task_priority(int priority);

// The canonical text a valid repeat rule is stored as.
Checked<std::string> repeat_rule_text(std::string_view text);

// A task may not start after it is due; either date may be missing. Dates compare as their text.
Checked<void> start_and_due(std::optional<std::string_view> start, std::optional<std::string_view> due);

// The name without its blanks at the ends; blanks alone are no name.
Checked<std::string> project_name(std::string_view raw);

// An icon's name: at most 40 bytes.
Checked<void> project_icon(std::string_view icon);

// The name without its blanks at the ends; blanks alone are no name.
Checked<std::string> section_name(std::string_view raw);

} // namespace vantle::rules
