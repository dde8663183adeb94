#pragma once

// Turning result rows into records. Columns are picked by name once per statement, so the physical
// column order of a migrated file does not matter.

#include "sqlite.hpp"
#include "vantle/core/records.hpp"

#include <expected>
#include <functional>
#include <vector>

namespace vantle::core::rows {

inline constexpr const char* kSelectTask = "SELECT * FROM task";
inline constexpr const char* kSelectProject = "SELECT * FROM project";
// List order: open first, dated first, by date, by priority, by creation.
inline constexpr const char* kTaskListOrder =
    " ORDER BY completed_at IS NOT NULL, due_date IS NULL, due_date, priority, created_at";
inline constexpr const char* kProjectOrder = " ORDER BY is_inbox DESC, is_favorite DESC, name";
// The stored form of a completion instant, as a GLOB pattern: completions in it compare as text. The index
// task_completed_odd and the queries it serves must spell it alike, or the planner passes the index by.
inline constexpr const char* kStoredInstantGlob =
    "'[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9].[0-9][0-9][0-9]Z'";

// Where each task column is in a statement's result (-1 when the statement does not select it).
struct TaskColumns {
    explicit TaskColumns(const sql::Statement& st);
    int id, project_id, title, description, priority, due_date, labels, completed_at, created_at, updated_at,
        parent_id, section_id, recurrence, remind_at, series_id, start_date;
};

class TaskReader {
public:
    explicit TaskReader(const sql::Statement& st) : m_col(st) {}
    std::expected<Task, StoreError> read(const sql::Statement& st) const;

private:
    TaskColumns m_col;
};

class ProjectReader {
public:
    explicit ProjectReader(const sql::Statement& st);
    Project read(const sql::Statement& st) const;

private:
    int m_id, m_name, m_color, m_is_inbox, m_archived, m_is_favorite, m_description, m_icon;
};

// Decodes task.labels; anything but a JSON array of strings is an empty list.
std::vector<std::string> decode_labels(std::string_view text);

// Steps a prepared task query to the end, keeping the rows `keep` accepts (all when it is empty). Rows are
// tested before they are decoded, so a search pays only for what it keeps.
using RowFilter = std::function<bool(const sql::Statement&)>;
std::expected<std::vector<Task>, StoreError> collect_tasks(sql::Statement& st, const RowFilter& keep = {});
std::expected<std::vector<Project>, StoreError> collect_projects(sql::Statement& st);

} // namespace vantle::core::rows
