#pragma once

// The goals and goal_checks tables.

#include "data/records.hpp"
#include "database.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vantle::server::goal_repository {

// The pair the clients read: {goals, checks}.
nlohmann::ordered_json book(Connection& c, const std::string& owner);
std::vector<GoalRecord> list(Connection& c, const std::string& owner);
std::vector<GoalCheckRecord> checks(Connection& c, const std::string& owner);
std::optional<GoalRecord> find(Connection& c, const std::string& owner, const std::string& id);
// One more than the highest position of the owner's goals, at least 1.
std::int64_t next_position(Connection& c, const std::string& owner);
void insert(Connection& c, const std::string& owner, const GoalRecord& g);
void update(Connection& c, const std::string& owner, const GoalRecord& g);
// The goal and its checks.
bool remove(Connection& c, const std::string& owner, const std::string& id);
// Sets the goal's count for the day; a count of 0 or less removes the check.
void set_check(Connection& c, const std::string& owner, const std::string& goal_id, const std::string& day,
               std::int64_t count);

} // namespace vantle::server::goal_repository
