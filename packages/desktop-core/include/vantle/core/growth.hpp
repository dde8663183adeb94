#pragma once

// Daily goals with their day counts, and notes: the interface's own records, kept whole as JSON objects
// in tables of their own so their shape stays the interface's, each write committed (synchronous=FULL)
// before the command answers, as tasks are.

#include "vantle/core/operations.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace vantle::core {

struct GoalCheck {
    std::string goal_id;
    std::string day; // YYYY-MM-DD
    std::int64_t count;
};

struct GrowthImport {
    int goals = 0;
    int checks = 0;
    int notes = 0;
};

// {"goals":[…],"checks":[…]}, goals in the order they were first saved.
StoreResult<std::string> list_goals(Store& store);
// Inserts or replaces the goal with the object's id.
StoreResult<void> save_goal(Store& store, const nlohmann::json& goal);
// Removes the goal and all its checks.
StoreResult<void> delete_goal(Store& store, std::string_view id);
// Replaces the goal's count for the day; a count of 0 or less leaves no check.
StoreResult<void> set_goal_check(Store& store, const GoalCheck& check);

// […], notes in the order they were first saved.
StoreResult<std::string> list_notes(Store& store);
StoreResult<void> save_note(Store& store, const nlohmann::json& note);
// Removes the note and the notes that belong to it (a list's items).
StoreResult<void> delete_note(Store& store, std::string_view id);

// Takes over records kept elsewhere before (the page's storage) in one transaction; records whose id the
// store already holds are left as they are, and checks of goals it does not hold are skipped.
StoreResult<GrowthImport> import_growth(Store& store, const nlohmann::json& goals,
                                        const nlohmann::json& checks, const nlohmann::json& notes);

} // namespace vantle::core
