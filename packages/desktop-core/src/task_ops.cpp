#include "checked.hpp"
#include "rows.hpp"
#include "sqlite.hpp"
#include "task_json.hpp"
#include "text.hpp"
#include "try.hpp"
#include "vantle/core/clock.hpp"
#include "vantle/core/json_writer.hpp"
#include "vantle/core/operations.hpp"
#include "vantle/rules/recur.hpp"

#include <algorithm>

namespace vantle::core {
namespace {

using std::unexpected;

// The live task with that id; the caller holds the lock.
StoreResult<Task> get_task(sqlite3* db, std::string_view id) {
    VANTLE_TRY(st, sql::prepare_cached(db, "SELECT * FROM task WHERE id = ?1 AND deleted = 0"));
    st.bind(1, id);
    rows::TaskReader reader(st);
    VANTLE_TRY(found, st.next());
    if (!found) {
        return unexpected(StoreError::not_found(std::string(id)));
    }
    return reader.read(st);
}

// SQL truth of "the completion in `column` is at or after ?1", ?1 being an instant in the store's form.
// Completions written in that form compare as text; any other form a file may hold is compared by its
// instant, and one that is no instant at all counts as recent, so a filter never hides a task it can't date.
// Each form is its own term, so the two partial indexes on completed_at serve them.
std::string completed_since(std::string_view column) {
    std::string c(column);
    std::string glob = std::string(" GLOB ") + rows::kStoredInstantGlob;
    return "((" + c + " >= ?1 AND " + c + glob + ") OR (" + c + " NOT" + glob + " AND coalesce(julianday(" +
           c + ") >= julianday(?1), 1)))";
}

// The live tasks in list order.
std::string list_query() {
    return std::string(rows::kSelectTask) + " WHERE deleted = 0" + rows::kTaskListOrder;
}

// With a cut-off the list comes in two parts that follow each other in list order, as open tasks sort
// before completed ones: the open tasks, read in order from the list index, then the completed tasks kept —
// completed since the cut-off, or sub-tasks of an open or recently completed task — each set found through
// its own index. One query filtering the whole list visits every stored task.
std::string open_tasks_query() {
    // The list index's own first term, so its open entries are read as a range, already in order.
    return std::string(rows::kSelectTask) + " WHERE deleted = 0 AND (completed_at IS NOT NULL) = 0"
                                            " ORDER BY due_date IS NULL, due_date, priority, created_at";
}
std::string kept_completed_query() {
    std::string glob = std::string(" GLOB ") + rows::kStoredInstantGlob;
    return std::string(rows::kSelectTask) +
           " WHERE rowid IN ("
           "SELECT rowid FROM task WHERE deleted = 0 AND completed_at IS NOT NULL AND completed_at >= ?1 AND "
           "completed_at" +
           glob +
           " UNION SELECT rowid FROM task WHERE deleted = 0 AND completed_at IS NOT NULL AND completed_at "
           "NOT" +
           glob +
           " AND coalesce(julianday(completed_at) >= julianday(?1), 1)"
           " UNION SELECT sub.rowid FROM task AS sub JOIN task AS parent ON parent.id = sub.parent_id"
           // The unary plus keeps the planner on the sub-task index instead of walking every completion.
           " WHERE sub.parent_id IS NOT NULL AND sub.deleted = 0 AND +sub.completed_at IS NOT NULL"
           " AND parent.deleted = 0 AND (parent.completed_at IS NULL OR " +
           completed_since("parent.completed_at") + "))" + rows::kTaskListOrder;
}

StoreResult<std::string> checked_title(std::string_view raw) {
    return checked(rules::task_title(raw));
}

StoreResult<void> check_priority(int p) {
    return checked(rules::task_priority(p));
}

// A rule as stored: its canonical text.
StoreResult<std::string> canonical_rule(std::string_view text) {
    return checked(rules::repeat_rule_text(text));
}

// A parent that is not there is a fault of the new task's input, not a missing task.
StoreResult<Task> as_parent_result(StoreResult<Task> parent) {
    if (!parent && parent.error().kind == StoreError::Kind::NotFound) {
        return unexpected(StoreError::invalid("parent task not found"));
    }
    return parent;
}

// add_task without taking the lock: the completion of a repeating task runs it inside its own transaction.
StoreResult<Task> add_task_locked(sqlite3* db, NewTask input) {
    if (input.recurrence) {
        VANTLE_TRY(rule, canonical_rule(*input.recurrence));
        input.recurrence = std::move(rule);
    }
    if (input.parent_id) {
        VANTLE_TRY(parent, as_parent_result(get_task(db, *input.parent_id)));
        if (parent.parent_id) {
            return unexpected(StoreError::invalid("sub-tasks can't have their own sub-tasks"));
        }
        // Sub-tasks live with their parent and never repeat.
        input.project_id = parent.project_id;
        input.section_id = parent.section_id;
        input.recurrence.reset();
        input.series_id.reset();
    }
    VANTLE_TRY(title, checked_title(input.title));
    VANTLE_TRY_VOID(check_priority(input.priority));
    std::string id = text::new_uuid();
    std::string now = now_timestamp();

    VANTLE_TRY(st, sql::prepare_cached(
                       db, "INSERT INTO task (id, project_id, title, description, priority, due_date, "
                           "labels, created_at, updated_at, parent_id, section_id, recurrence, "
                           "remind_at, series_id, start_date) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
                           "?8, ?8, ?9, ?10, ?11, ?12, ?13, ?14)"));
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
    VANTLE_TRY_VOID(st.run());
    // The row holds exactly what was bound, so the answer is built from it rather than read back.
    Task added;
    added.id = std::move(id);
    added.project_id = input.project_id.value_or("inbox");
    added.title = std::move(title);
    added.description = std::move(input.description);
    added.priority = input.priority;
    added.due_date = std::move(input.due_date);
    added.labels = std::move(input.labels);
    added.created_at = now;
    added.updated_at = std::move(now);
    added.parent_id = std::move(input.parent_id);
    added.section_id = std::move(input.section_id);
    added.recurrence = std::move(input.recurrence);
    added.remind_at = std::move(input.remind_at);
    added.series_id = std::move(input.series_id);
    added.start_date = std::move(input.start_date);
    return added;
}

template <typename T> void apply(std::optional<T>& field, const Clearable<T>& change) {
    if (change.present) {
        field = change.value;
    }
}

// Completion of a repeating task hands the next occurrence to add_task; answers its id, or nothing when the
// series has ended.
StoreResult<std::optional<std::string>> add_next_occurrence(sqlite3* db, const Task& task) {
    // Only a completed repeating task gets here; the guard keeps a wrong call from reading empty fields.
    if (!task.completed_at || !task.recurrence) {
        return std::nullopt;
    }
    auto next = rules::hand_off({*task.completed_at, *task.recurrence, task.due_date, task.remind_at});
    if (!next) {
        return std::nullopt;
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
    input.remind_at = next->remind_at;
    input.series_id = task.series_id.value_or(task.id);
    VANTLE_TRY(added, add_task_locked(db, std::move(input)));
    return std::optional<std::string>(std::move(added.id));
}

// Undo of a completion takes back the occurrence it made, but only while nobody has used it: once it is
// edited, completed, given sub-tasks or deleted, or when the id names a task of another series, it stays.
// A task made by add_task has equal created_at and updated_at until its first change.
StoreResult<void> drop_untouched_occurrence(sqlite3* db, const Task& task, std::string_view occurrence_id) {
    VANTLE_TRY(st,
               sql::prepare(db, "UPDATE task SET deleted = 1, updated_at = ?1 "
                                "WHERE id = ?2 AND id <> ?3 AND series_id = ?4 AND deleted = 0 "
                                "AND parent_id IS NULL AND completed_at IS NULL AND updated_at = created_at "
                                "AND NOT EXISTS (SELECT 1 FROM task AS sub "
                                "WHERE sub.parent_id = task.id AND sub.deleted = 0)"));
    st.bind(1, now_timestamp());
    st.bind(2, occurrence_id);
    st.bind(3, task.id);
    st.bind(4, task.series_id.value_or(task.id));
    return st.run();
}

} // namespace

StoreResult<std::vector<Task>> list_tasks(Store& store) {
    return store.with_lock([](sqlite3* db) -> StoreResult<std::vector<Task>> {
        VANTLE_TRY(st, sql::prepare(db, list_query()));
        return rows::collect_tasks(st);
    });
}

StoreResult<std::string> list_tasks_json(Store& store, const std::optional<std::string>& completed_since) {
    return store.with_lock([&](sqlite3* db) -> StoreResult<std::string> {
        if (!completed_since) {
            VANTLE_TRY(st, sql::prepare(db, list_query()));
            return rows::tasks_json(st);
        }
        VANTLE_TRY(open, sql::prepare(db, open_tasks_query()));
        VANTLE_TRY(kept, sql::prepare(db, kept_completed_query()));
        kept.bind(1, *completed_since);
        return rows::tasks_json({&open, &kept});
    });
}

StoreResult<std::vector<Task>> search_tasks(Store& store, std::string_view query) {
    std::string q = text::lower(text::trim(query));
    if (q.empty()) {
        return list_tasks(store);
    }
    return store.with_lock([&](sqlite3* db) -> StoreResult<std::vector<Task>> {
        VANTLE_TRY(st, sql::prepare(db, std::string(rows::kSelectTask) + " WHERE deleted = 0" +
                                            rows::kTaskListOrder));
        if (q.front() == '#') {
            std::string_view wanted = std::string_view(q).substr(1);
            int labels = st.column("labels");
            return rows::collect_tasks(st, [&](const sql::Statement& row) {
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
            VANTLE_TRY(projects, sql::prepare(db, "SELECT id, name FROM project WHERE deleted = 0"));
            VANTLE_TRY_VOID(projects.each([&] {
                if (text::normalise_name(projects.text(1)) == wanted) {
                    ids.push_back(projects.text(0));
                }
            }));
            if (ids.empty()) {
                return std::vector<Task>{};
            }
            int project = st.column("project_id");
            return rows::collect_tasks(st, [&](const sql::Statement& row) {
                auto* p = reinterpret_cast<const char*>(sqlite3_column_text(row.get(), project));
                return p && std::find(ids.begin(), ids.end(), std::string_view(p)) != ids.end();
            });
        }
        int title = st.column("title");
        int description = st.column("description");
        return rows::collect_tasks(st, [&](const sql::Statement& row) {
            return text::lower(row.text(title)).find(q) != std::string::npos ||
                   text::lower(row.text(description)).find(q) != std::string::npos;
        });
    });
}

StoreResult<Task> add_task(Store& store, const NewTask& input) {
    return store.with_lock([&](sqlite3* db) { return add_task_locked(db, input); });
}

StoreResult<Task> update_task(Store& store, std::string_view id, const TaskPatch& patch) {
    VANTLE_TRY(done, update_task(store, id, patch, UpdateOptions{}));
    return std::move(done.task);
}

StoreResult<TaskUpdate> update_task(Store& store, std::string_view id, const TaskPatch& patch,
                                    const UpdateOptions& options) {
    return store.with_lock([&](sqlite3* db) -> StoreResult<TaskUpdate> {
        VANTLE_TRY(task, get_task(db, id));
        bool was_completed = task.completed_at.has_value();

        if (patch.title) {
            VANTLE_TRY(title, checked_title(*patch.title));
            task.title = std::move(title);
        }
        if (patch.description) {
            task.description = *patch.description;
        }
        if (patch.priority) {
            VANTLE_TRY_VOID(check_priority(*patch.priority));
            task.priority = *patch.priority;
        }
        apply(task.due_date, patch.due_date);
        apply(task.start_date, patch.start_date);
        VANTLE_TRY_VOID(checked(rules::start_and_due(task.start_date, task.due_date)));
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
                VANTLE_TRY(rule, canonical_rule(*patch.recurrence.value));
                task.recurrence = std::move(rule);
            } else {
                task.recurrence.reset();
            }
        }
        apply(task.remind_at, patch.remind_at);
        task.updated_at = now_timestamp();

        // The row, its sub-tasks' project and a next occurrence land together or not at all.
        VANTLE_TRY(tx, sql::begin(db));
        VANTLE_TRY(st, sql::prepare_cached(
                           db, "UPDATE task SET project_id = ?1, title = ?2, description = ?3, "
                               "priority = ?4, due_date = ?5, labels = ?6, completed_at = ?7, "
                               "updated_at = ?8, section_id = ?9, recurrence = ?10, remind_at = ?11, "
                               "start_date = ?12 WHERE id = ?13"));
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
        VANTLE_TRY_VOID(st.run());
        VANTLE_TRY(children, sql::prepare_cached(db, "UPDATE task SET project_id = ?1 WHERE parent_id = ?2"));
        children.bind(1, task.project_id);
        children.bind(2, task.id);
        VANTLE_TRY_VOID(children.run());
        std::optional<std::string> next;
        if (!task.parent_id && !was_completed && task.completed_at && task.recurrence) {
            VANTLE_TRY(added, add_next_occurrence(db, task));
            next = std::move(added);
        }
        if (options.drop_occurrence_id && !task.completed_at) {
            VANTLE_TRY_VOID(drop_untouched_occurrence(db, task, *options.drop_occurrence_id));
        }
        VANTLE_TRY_VOID(tx.commit());
        return TaskUpdate{std::move(task), std::move(next)};
    });
}

StoreResult<void> delete_task(Store& store, std::string_view id) {
    return store.with_lock([&](sqlite3* db) -> StoreResult<void> {
        VANTLE_TRY(tx, sql::begin(db));
        VANTLE_TRY(
            task,
            sql::prepare(db, "UPDATE task SET deleted = 1, updated_at = ?1 WHERE id = ?2 AND deleted = 0"));
        task.bind(1, now_timestamp());
        task.bind(2, id);
        VANTLE_TRY_VOID(task.run());
        bool changed = sqlite3_changes(db) > 0;
        VANTLE_TRY(children, sql::prepare(db, "UPDATE task SET deleted = 1, updated_at = ?1 "
                                              "WHERE parent_id = ?2 AND deleted = 0"));
        children.bind(1, now_timestamp());
        children.bind(2, id);
        VANTLE_TRY_VOID(children.run());
        VANTLE_TRY_VOID(tx.commit());
        if (!changed) {
            return unexpected(StoreError::not_found(std::string(id)));
        }
        return {};
    });
}

} // namespace vantle::core
