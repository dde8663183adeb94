#include "rows.hpp"
#include "sqlite.hpp"
#include "text.hpp"
#include "vantle/core/clock.hpp"
#include "vantle/core/json_writer.hpp"
#include "vantle/core/operations.hpp"
#include "vantle/core/recur.hpp"

#include <algorithm>

namespace vantle::core {
namespace {

using std::unexpected;

// The live task with that id; the caller holds the lock.
StoreResult<Task> get_task(sqlite3* db, std::string_view id) {
    sql::Statement st(db, std::string(rows::kSelectTask) + " WHERE id = ?1 AND deleted = 0");
    if (!st.ok()) {
        return unexpected(sql::db_error(db));
    }
    st.bind(1, id);
    rows::TaskReader reader(st);
    int rc = st.step();
    if (rc == SQLITE_ROW) {
        return reader.read(st);
    }
    if (rc == SQLITE_DONE) {
        return unexpected(StoreError::not_found(std::string(id)));
    }
    return unexpected(sql::db_error(db));
}

StoreResult<std::vector<Task>> list_tasks_ordered(sqlite3* db) {
    sql::Statement st(db, std::string(rows::kSelectTask) + " WHERE deleted = 0" + rows::kTaskListOrder);
    return rows::collect_tasks(db, st);
}

bool valid_priority(int p) {
    return p >= 1 && p <= 4;
}

// add_task without taking the lock: the completion of a repeating task runs it inside its own transaction.
StoreResult<Task> add_task_locked(sqlite3* db, NewTask input) {
    if (input.recurrence && !parse_repeat_rule(*input.recurrence)) {
        return unexpected(StoreError::invalid("unknown repeat rule"));
    }
    if (input.parent_id) {
        auto parent = get_task(db, *input.parent_id);
        if (!parent) {
            if (parent.error().kind == StoreError::Kind::NotFound) {
                return unexpected(StoreError::invalid("parent task not found"));
            }
            return unexpected(parent.error());
        }
        if (parent->parent_id) {
            return unexpected(StoreError::invalid("sub-tasks can't have their own sub-tasks"));
        }
        // Sub-tasks live with their parent and never repeat.
        input.project_id = parent->project_id;
        input.section_id = parent->section_id;
        input.recurrence.reset();
        input.series_id.reset();
    }
    if (input.recurrence) {
        input.recurrence = format_repeat_rule(*parse_repeat_rule(*input.recurrence));
    }
    std::string title(text::trim(input.title));
    if (title.empty()) {
        return unexpected(StoreError::invalid("title is required"));
    }
    if (!valid_priority(input.priority)) {
        return unexpected(StoreError::invalid("priority must be 1-4"));
    }
    std::string id = text::new_uuid();
    std::string now = now_timestamp();

    sql::Statement st(db,
                      "INSERT INTO task (id, project_id, title, description, priority, due_date, labels, "
                      "created_at, updated_at, parent_id, section_id, recurrence, remind_at, series_id, "
                      "start_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?8, ?9, ?10, ?11, ?12, ?13, ?14)");
    if (!st.ok()) {
        return unexpected(sql::db_error(db));
    }
    st.bind(1, id);
    st.bind(2, input.project_id.value_or("inbox"));
    st.bind(3, title);
    st.bind(4, input.description);
    st.bind(5, input.priority);
    st.bind(6, input.due_date);
    st.bind(7, json::labels_text(input.labels));
    st.bind(8, now);
    st.bind(9, input.parent_id);
    st.bind(10, input.section_id);
    st.bind(11, input.recurrence);
    st.bind(12, input.remind_at);
    st.bind(13, input.series_id);
    st.bind(14, input.start_date);
    if (st.step() != SQLITE_DONE) {
        return unexpected(sql::db_error(db));
    }
    return get_task(db, id);
}

template <typename T> void apply(std::optional<T>& field, const Clearable<T>& change) {
    if (change.present) {
        field = change.value;
    }
}

// Completion of a repeating task hands the next occurrence to add_task.
StoreResult<void> add_next_occurrence(sqlite3* db, const Task& task) {
    // The local day: a daily task done at 20:00 in New York (01:00 UTC the next day) comes back tomorrow,
    // not the day after.
    std::string completed_day = completion_day(*task.completed_at);
    std::string anchor = task.due_date.value_or(completed_day);
    auto next = next_occurrence_date(*task.recurrence, anchor, completed_day);
    if (!next) {
        return {};
    }
    std::optional<std::string_view> previous;
    if (task.remind_at) {
        previous = *task.remind_at;
    }
    NewTask input;
    input.title = task.title;
    input.description = task.description;
    input.priority = task.priority;
    input.labels = task.labels;
    input.project_id = task.project_id;
    input.section_id = task.section_id;
    input.due_date = next->due_date;
    input.recurrence = next->rule;
    input.remind_at = next_reminder_time(*task.recurrence, anchor, next->due_date, previous);
    input.series_id = task.series_id.value_or(task.id);
    auto added = add_task_locked(db, std::move(input));
    if (!added) {
        return unexpected(added.error());
    }
    return {};
}

} // namespace

StoreResult<std::vector<Task>> list_tasks(Store& store) {
    return store.with_lock([](sqlite3* db) { return list_tasks_ordered(db); });
}

StoreResult<std::vector<Task>> search_tasks(Store& store, std::string_view query) {
    std::string q = text::lower(text::trim(query));
    if (q.empty()) {
        return list_tasks(store);
    }
    return store.with_lock([&](sqlite3* db) -> StoreResult<std::vector<Task>> {
        sql::Statement st(db, std::string(rows::kSelectTask) + " WHERE deleted = 0" + rows::kTaskListOrder);
        if (!st.ok()) {
            return unexpected(sql::db_error(db));
        }
        if (q.front() == '#') {
            std::string_view wanted = std::string_view(q).substr(1);
            int labels = st.column("labels");
            return rows::collect_tasks(db, st, [&](const sql::Statement& row) {
                std::string text = row.text(labels);
                if (text == "[]") {
                    return false;
                }
                for (const auto& label : rows::decode_labels(text)) {
                    if (text::lower(label) == wanted) {
                        return true;
                    }
                }
                return false;
            });
        }
        if (q.front() == '@') {
            if (q.size() == 1) {
                return std::vector<Task>{};
            }
            // The live projects whose normalised name matches; a deleted project matches nothing.
            std::string wanted = text::normalise_name(std::string_view(q).substr(1));
            std::vector<std::string> ids;
            sql::Statement projects(db, "SELECT id, name FROM project WHERE deleted = 0");
            if (!projects.ok()) {
                return unexpected(sql::db_error(db));
            }
            int rc;
            while ((rc = projects.step()) == SQLITE_ROW) {
                if (text::normalise_name(projects.text(1)) == wanted) {
                    ids.push_back(projects.text(0));
                }
            }
            if (rc != SQLITE_DONE) {
                return unexpected(sql::db_error(db));
            }
            if (ids.empty()) {
                return std::vector<Task>{};
            }
            int project = st.column("project_id");
            return rows::collect_tasks(db, st, [&](const sql::Statement& row) {
                auto* p = reinterpret_cast<const char*>(sqlite3_column_text(row.get(), project));
                return p && std::find(ids.begin(), ids.end(), std::string_view(p)) != ids.end();
            });
        }
        int title = st.column("title");
        int description = st.column("description");
        return rows::collect_tasks(db, st, [&](const sql::Statement& row) {
            return text::lower(row.text(title)).find(q) != std::string::npos ||
                   text::lower(row.text(description)).find(q) != std::string::npos;
        });
    });
}

StoreResult<Task> add_task(Store& store, const NewTask& input) {
    return store.with_lock([&](sqlite3* db) { return add_task_locked(db, input); });
}

StoreResult<Task> update_task(Store& store, std::string_view id, const TaskPatch& patch) {
    return store.with_lock([&](sqlite3* db) -> StoreResult<Task> {
        auto found = get_task(db, id);
        if (!found) {
            return found;
        }
        Task task = std::move(*found);
        bool was_completed = task.completed_at.has_value();

        if (patch.title) {
            std::string title(text::trim(*patch.title));
            if (title.empty()) {
                return unexpected(StoreError::invalid("title is required"));
            }
            task.title = std::move(title);
        }
        if (patch.description) {
            task.description = *patch.description;
        }
        if (patch.priority) {
            if (!valid_priority(*patch.priority)) {
                return unexpected(StoreError::invalid("priority must be 1-4"));
            }
            task.priority = *patch.priority;
        }
        apply(task.due_date, patch.due_date);
        apply(task.start_date, patch.start_date);
        if (task.start_date && task.due_date && *task.start_date > *task.due_date) {
            return unexpected(StoreError::invalid("the start must be on or before the due date"));
        }
        if (patch.labels) {
            task.labels = *patch.labels;
        }
        if (patch.project_id) {
            task.project_id = *patch.project_id;
        }
        apply(task.completed_at, patch.completed_at);
        apply(task.section_id, patch.section_id);
        if (patch.recurrence.present) {
            if (patch.recurrence.value) {
                auto rule = parse_repeat_rule(*patch.recurrence.value);
                if (!rule) {
                    return unexpected(StoreError::invalid("unknown repeat rule"));
                }
                task.recurrence = format_repeat_rule(*rule);
            } else {
                task.recurrence.reset();
            }
        }
        apply(task.remind_at, patch.remind_at);
        task.updated_at = now_timestamp();

        // The row, its sub-tasks' project and a next occurrence land together or not at all.
        sql::Transaction tx(db);
        if (!tx.began()) {
            return unexpected(tx.began().error());
        }
        sql::Statement st(db,
                          "UPDATE task SET project_id = ?1, title = ?2, description = ?3, priority = ?4, "
                          "due_date = ?5, labels = ?6, completed_at = ?7, updated_at = ?8, section_id = ?9, "
                          "recurrence = ?10, remind_at = ?11, start_date = ?12 WHERE id = ?13");
        if (!st.ok()) {
            return unexpected(sql::db_error(db));
        }
        st.bind(1, task.project_id);
        st.bind(2, task.title);
        st.bind(3, task.description);
        st.bind(4, task.priority);
        st.bind(5, task.due_date);
        st.bind(6, json::labels_text(task.labels));
        st.bind(7, task.completed_at);
        st.bind(8, task.updated_at);
        st.bind(9, task.section_id);
        st.bind(10, task.recurrence);
        st.bind(11, task.remind_at);
        st.bind(12, task.start_date);
        st.bind(13, task.id);
        if (st.step() != SQLITE_DONE) {
            return unexpected(sql::db_error(db));
        }
        sql::Statement children(db, "UPDATE task SET project_id = ?1 WHERE parent_id = ?2");
        if (!children.ok()) {
            return unexpected(sql::db_error(db));
        }
        children.bind(1, task.project_id);
        children.bind(2, task.id);
        if (children.step() != SQLITE_DONE) {
            return unexpected(sql::db_error(db));
        }
        if (!task.parent_id && !was_completed && task.completed_at && task.recurrence) {
            if (auto next = add_next_occurrence(db, task); !next) {
                return unexpected(next.error());
            }
        }
        if (auto r = tx.commit(); !r) {
            return unexpected(r.error());
        }
        return task;
    });
}

StoreResult<void> delete_task(Store& store, std::string_view id) {
    return store.with_lock([&](sqlite3* db) -> StoreResult<void> {
        sql::Transaction tx(db);
        if (!tx.began()) {
            return unexpected(tx.began().error());
        }
        sql::Statement task(db, "UPDATE task SET deleted = 1, updated_at = ?1 WHERE id = ?2 AND deleted = 0");
        if (!task.ok()) {
            return unexpected(sql::db_error(db));
        }
        task.bind(1, now_timestamp());
        task.bind(2, id);
        if (task.step() != SQLITE_DONE) {
            return unexpected(sql::db_error(db));
        }
        bool changed = sqlite3_changes(db) > 0;
        sql::Statement children(
            db, "UPDATE task SET deleted = 1, updated_at = ?1 WHERE parent_id = ?2 AND deleted = 0");
        if (!children.ok()) {
            return unexpected(sql::db_error(db));
        }
        children.bind(1, now_timestamp());
        children.bind(2, id);
        if (children.step() != SQLITE_DONE) {
            return unexpected(sql::db_error(db));
        }
        if (auto r = tx.commit(); !r) {
            return unexpected(r.error());
        }
        if (!changed) {
            return unexpected(StoreError::not_found(std::string(id)));
        }
        return {};
    });
}

} // namespace vantle::core
