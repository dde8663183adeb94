#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantle::core {

// The records as they leave the store. Field order follows the JSON key order of the wire format.
struct Task {
    std::string id;
    std::string project_id;
    std::string title;
    std::string description;
    int priority = 4;
    std::optional<std::string> due_date;
    std::vector<std::string> labels;
    std::optional<std::string> completed_at;
    std::string created_at;
    std::string updated_at;
    std::optional<std::string> parent_id;
    std::optional<std::string> section_id;
    std::optional<std::string> recurrence;
    std::optional<std::string> remind_at;
    std::optional<std::string> series_id;
    std::optional<std::string> start_date;
};

struct Project {
    std::string id;
    std::string name;
    std::string color;
    bool is_inbox = false;
    bool archived = false;
    bool is_favorite = false;
    std::string description;
    std::optional<std::string> icon;
};

struct Section {
    std::string id;
    std::string project_id;
    std::string name;
    double position = 0;
};

// Input of add_task. Optional strings are "none" when the key is missing or null.
struct NewTask {
    std::string title;
    std::string description;
    int priority = 4;
    std::optional<std::string> due_date;
    std::vector<std::string> labels;
    std::optional<std::string> project_id;
    std::optional<std::string> parent_id;
    std::optional<std::string> section_id;
    std::optional<std::string> recurrence;
    std::optional<std::string> remind_at;
    std::optional<std::string> series_id;
    std::optional<std::string> start_date;
};

// A field a patch may clear: missing keeps the value, null clears it, a value sets it.
template <typename T> struct Clearable {
    bool present = false;
    std::optional<T> value; // nullopt with present == true means "clear"

    static Clearable keep() { return {}; }
    static Clearable clear() { return {true, std::nullopt}; }
    static Clearable set(T v) { return {true, std::move(v)}; }
};

struct TaskPatch {
    std::optional<std::string> title;
    std::optional<std::string> description;
    std::optional<int> priority;
    std::optional<std::vector<std::string>> labels;
    std::optional<std::string> project_id;
    Clearable<std::string> due_date;
    Clearable<std::string> start_date;
    Clearable<std::string> completed_at;
    Clearable<std::string> section_id;
    Clearable<std::string> recurrence;
    Clearable<std::string> remind_at;
};

// The task as changed, and the id of the next occurrence when this change completed a repeating task.
struct TaskUpdate {
    Task task;
    std::optional<std::string> next_occurrence_id;
};

struct UpdateOptions {
    // Undoing a completion names the occurrence that completion made. When the change leaves the task open,
    // that occurrence is deleted while it is still untouched: an open top-level task of the same series,
    // never changed since it was made, without sub-tasks. Any other task under that id is left alone.
    std::optional<std::string> drop_occurrence_id;
};

struct ProjectPatch {
    std::optional<std::string> name;
    std::optional<std::string> color;
    std::optional<std::string> description;
    std::optional<bool> is_favorite;
    std::optional<bool> archived;
    Clearable<std::string> icon;
};

} // namespace vantle::core
