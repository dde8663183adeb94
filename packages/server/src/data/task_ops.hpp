#pragma once

// Creating and changing tasks: the record rules (title, priority, dates, one level of sub-tasks, canonical
// repeat rules) and the hand-off that makes the next occurrence when a repeating task is completed.

#include "data/records.hpp"
#include "database.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vantle::server::task_ops {

// Throws ApiException: 400 with the field at fault.
TaskRecord create(Connection& c, const std::string& owner, const nlohmann::json& body);

struct Patched {
    TaskRecord task;
    std::optional<TaskRecord> next; // the next occurrence, when this patch completed a repeating task
};

// Changes only the fields the body names; 404 for a task the owner does not have.
Patched patch(Connection& c, const std::string& owner, const std::string& id, const nlohmann::json& body);

// The project a body names: the owner's own, or "inbox" for the owner's Inbox. 400 otherwise.
std::string owned_project(Connection& c, const std::string& owner, const std::string& id);

} // namespace vantle::server::task_ops
