#pragma once

// Search over one person's tasks, read as the desktop store reads it: "#label" matches a label exactly,
// "@project" a project by its normalised name, anything else the title or the description; all without
// regard to case. An empty query matches every task.

#include "data/records.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vantle::server {

// projects: the owner's projects as (id, name) pairs. Keeps the order of tasks.
std::vector<TaskRecord> search_tasks(std::vector<TaskRecord> tasks,
                                     const std::vector<std::pair<std::string, std::string>>& projects,
                                     std::string_view query);

} // namespace vantle::server
