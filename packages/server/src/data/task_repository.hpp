#pragma once

// The tasks table. Every statement names the owner, so another person's id reads as no row.

#include "data/records.hpp"
#include "database.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vantle::server::task_repository {

// Every task of the owner in list order: open first, dated first, by date, by priority, by creation.
std::vector<TaskRecord> list(Connection& c, const std::string& owner);
std::optional<TaskRecord> find(Connection& c, const std::string& owner, const std::string& id);
void insert(Connection& c, const std::string& owner, const TaskRecord& t);
// Writes every field of the row.
void update(Connection& c, const std::string& owner, const TaskRecord& t);
// The sub-tasks follow their parent's project.
void move_children(Connection& c, const std::string& owner, const std::string& parent_id,
                   const std::string& project_id);
// The task and its sub-tasks (with their attachments); false when the owner has no such task.
bool remove(Connection& c, const std::string& owner, const std::string& id);

} // namespace vantle::server::task_repository
