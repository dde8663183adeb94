#pragma once

#include "vantle/core/records.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantle::core::json {

// Appends `text` as a JSON string literal. Invalid UTF-8 (only possible in a file edited by hand) is
// written as U+FFFD rather than producing invalid JSON.
void append_string(std::string& out, std::string_view text);
void append_optional_string(std::string& out, const std::optional<std::string>& text);

// Records as they leave the core: every key present, in the wire order.
void append_task(std::string& out, const Task& task);
void append_project(std::string& out, const Project& project);
void append_section(std::string& out, const Section& section);

std::string to_json(const Task& task);
// The task, with "nextOccurrenceId" added when the change made one (absent otherwise, as older replies were).
std::string to_json(const TaskUpdate& update);
std::string to_json(const Project& project);
std::string to_json(const Section& section);
std::string to_json(const std::vector<Task>& tasks);
std::string to_json(const std::vector<Project>& projects);
std::string to_json(const std::vector<Section>& sections);

// Compact JSON array text of labels, as stored in task.labels.
std::string labels_text(const std::vector<std::string>& labels);
// Whether `text` is exactly what labels_text writes for some labels, so it can be copied into a reply as is.
bool is_written_labels(std::string_view text);

} // namespace vantle::core::json
