/*
 * Turns rows of a prepared SQLite statement into Task and Project values. A reader looks up column
 * positions by name once, when it is built from the statement, and then reuses them for each row,
 * so queries may order their columns freely. A negative position marks a column the query did not
 * select, and the small helpers map it to an empty default. The collect functions step the
 * statement to its end and gather the results.
 */
#include "rows.hpp"

#include <nlohmann/json.hpp>

namespace vantle::core::rows {
namespace {

std::optional<std::string> opt_col(const sql::Statement& st, int col) {
    return col < 0 ? std::nullopt : st.opt_text(col);
}
std::string text_col(const sql::Statement& st, int col) {
    return col < 0 ? std::string() : st.text(col);
}
bool flag_col(const sql::Statement& st, int col) {
    return col >= 0 && st.int64(col) != 0;
}

} // namespace

TaskColumns::TaskColumns(const sql::Statement& st)
    : id(st.column("id")), project_id(st.column("project_id")), title(st.column("title")),
      description(st.column("description")), priority(st.column("priority")), due_date(st.column("due_date")),
      labels(st.column("labels")), completed_at(st.column("completed_at")),
      created_at(st.column("created_at")), updated_at(st.column("updated_at")),
      parent_id(st.column("parent_id")), section_id(st.column("section_id")),
      recurrence(st.column("recurrence")), remind_at(st.column("remind_at")),
      series_id(st.column("series_id")), start_date(st.column("start_date")) {}

// Fails only on priority; other columns missing from the query fall back to empty values. The id
// is read first so that the error can name the task.
std::expected<Task, StoreError> TaskReader::read(const sql::Statement& st) const {
    Task t;
    t.id = text_col(st, m_col.id);
    // A missing column, a NULL or a text value is refused along with numbers outside 0 to 255. The
    // range is tested on the 64-bit value, before the cast to int could change it: 255 passes, 256
    // fails.
    if (m_col.priority < 0 || st.type(m_col.priority) != SQLITE_INTEGER || st.int64(m_col.priority) < 0 ||
        st.int64(m_col.priority) > 255) {
        return std::unexpected(
            StoreError::database("priority of task " + t.id + " is not a small unsigned integer"));
    }
    t.priority = static_cast<int>(st.int64(m_col.priority));
    t.project_id = text_col(st, m_col.project_id);
    t.title = text_col(st, m_col.title);
    t.description = text_col(st, m_col.description);
    t.due_date = opt_col(st, m_col.due_date);
    if (m_col.labels >= 0) {
        t.labels = decode_labels(st.text(m_col.labels));
    }
    t.completed_at = opt_col(st, m_col.completed_at);
    t.created_at = text_col(st, m_col.created_at);
    t.updated_at = text_col(st, m_col.updated_at);
    t.parent_id = opt_col(st, m_col.parent_id);
    t.section_id = opt_col(st, m_col.section_id);
    t.recurrence = opt_col(st, m_col.recurrence);
    t.remind_at = opt_col(st, m_col.remind_at);
    t.series_id = opt_col(st, m_col.series_id);
    t.start_date = opt_col(st, m_col.start_date);
    return t;
}

ProjectReader::ProjectReader(const sql::Statement& st)
    : m_id(st.column("id")), m_name(st.column("name")), m_color(st.column("color")),
      m_is_inbox(st.column("is_inbox")), m_archived(st.column("archived")),
      m_is_favorite(st.column("is_favorite")), m_description(st.column("description")),
      m_icon(st.column("icon")) {}

Project ProjectReader::read(const sql::Statement& st) const {
    Project p;
    p.id = text_col(st, m_id);
    p.name = text_col(st, m_name);
    p.color = text_col(st, m_color);
    p.is_inbox = flag_col(st, m_is_inbox);
    p.archived = flag_col(st, m_archived);
    p.is_favorite = flag_col(st, m_is_favorite);
    p.description = text_col(st, m_description);
    p.icon = opt_col(st, m_icon);
    return p;
}

// Never reports an error: malformed JSON or a value that isn't an array gives no labels.
std::vector<std::string> decode_labels(std::string_view text) {
    // Shortcut that spares the JSON parser for tasks without labels.
    if (text == "[]") {
        return {};
    }
    // With exceptions off, a parse failure yields a discarded value, which is not an array and so
    // ends in the empty result below.
    auto parsed = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    std::vector<std::string> labels;
    if (!parsed.is_array()) {
        return labels;
    }
    labels.reserve(parsed.size());
    for (const auto& item : parsed) {
        if (!item.is_string()) {
            // One item that isn't a string drops the whole list, so ["a", 1] gives no labels
            // rather than just "a".
            return {};
        }
        labels.push_back(item.get<std::string>());
    }
    return labels;
}

std::expected<std::vector<Task>, StoreError> collect_tasks(sql::Statement& st, const RowFilter& keep) {
    TaskReader reader(st);
    std::vector<Task> tasks;
    while (true) {
        VANTLE_TRY(more, st.next());
        if (!more) {
            return tasks;
        }
        // The filter sees the raw row before decoding, so a rejected row with a bad priority can't
        // fail the query. An empty filter keeps every row.
        if (keep && !keep(st)) {
            continue;
        }
        // The first kept row that doesn't decode ends the call with its error, and the tasks
        // gathered so far are dropped.
        VANTLE_TRY(task, reader.read(st));
        tasks.push_back(std::move(task));
    }
}

std::expected<std::vector<Project>, StoreError> collect_projects(sql::Statement& st) {
    ProjectReader reader(st);
    std::vector<Project> projects;
    // Decoding a project can't fail by itself, so the only errors passed on here come from
    // stepping the statement.
    VANTLE_TRY_VOID(st.each([&] { projects.push_back(reader.read(st)); }));
    return projects;
}

} // namespace vantle::core::rows
