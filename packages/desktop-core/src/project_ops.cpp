/*
 * Lists, adds, edits and soft-deletes projects in the SQLite store. Each operation does its SQL
 * inside a callback given to Store::with_lock, so the read and the write of an update share one
 * locked section. Project rows are decoded through the rows helpers, and names from both adding
 * and updating pass through the same check. Failures travel back as a StoreError in the result.
 * Deleting marks the project and its tasks as deleted but removes its sections outright.
 */
#include "checked.hpp"
#include "rows.hpp"
#include "sqlite.hpp"
#include "text.hpp"
#include "try.hpp"
#include "vantle/core/clock.hpp"
#include "vantle/core/operations.hpp"

namespace vantle::core {
namespace {

using std::unexpected;

enum class Shelf { Active, Archived };

StoreResult<std::vector<Project>> list_shelf(Store& store, Shelf shelf) {
    return store.with_lock([&](sqlite3* db) -> StoreResult<std::vector<Project>> {
        VANTLE_TRY(st, sql::prepare(db, std::string(rows::kSelectProject) +
                                            " WHERE deleted = 0 AND archived = ?1" + rows::kProjectOrder));
        // The comparison binds 1 for Archived and 0 for Active, matching the integer flag in the
        // archived column.
        st.bind(1, shelf == Shelf::Archived);
        return rows::collect_projects(st);
    });
}

// Sets deleted and a fresh updated_at; answers whether a row changed.
StoreResult<bool> run_update(sqlite3* db, const char* text, std::string_view id) {
    VANTLE_TRY(st, sql::prepare(db, text));
    st.bind(1, now_timestamp());
    st.bind(2, id);
    VANTLE_TRY_VOID(st.run());
    // sqlite3_changes reports on the latest completed write of this connection, so it has to be
    // read before another statement runs.
    return sqlite3_changes(db) > 0;
}

StoreResult<std::string> checked_name(std::string_view raw) {
    return checked(rules::project_name(raw));
}

} // namespace

StoreResult<std::vector<Project>> list_projects(Store& store) {
    return list_shelf(store, Shelf::Active);
}

StoreResult<std::vector<Project>> list_archived_projects(Store& store) {
    return list_shelf(store, Shelf::Archived);
}

StoreResult<Project> add_project(Store& store, std::string_view name, std::string_view color) {
    // The name is checked before the lock is taken, so a bad name never reaches the database.
    VANTLE_TRY(trimmed, checked_name(name));
    Project p;
    p.id = text::new_uuid();
    p.name = std::move(trimmed);
    p.color = std::string(color);
    return store.with_lock([&](sqlite3* db) -> StoreResult<Project> {
        VANTLE_TRY(st, sql::prepare(
                           db, "INSERT INTO project (id, name, color, updated_at) VALUES (?1, ?2, ?3, ?4)"));
        st.bind(1, p.id);
        st.bind(2, p.name);
        st.bind(3, p.color);
        st.bind(4, now_timestamp());
        VANTLE_TRY_VOID(st.run());
        // Returns the object built here, not a re-read row: beyond id, name and color its fields
        // hold the defaults of Project.
        return p;
    });
}

// Reads the live row, overlays the fields present in the patch, then writes back the full set of
// editable columns. A field missing from the patch is therefore rewritten with its stored value.
StoreResult<Project> update_project(Store& store, std::string_view id, const ProjectPatch& patch) {
    return store.with_lock([&](sqlite3* db) -> StoreResult<Project> {
        VANTLE_TRY(read,
                   sql::prepare(db, std::string(rows::kSelectProject) + " WHERE id = ?1 AND deleted = 0"));
        read.bind(1, id);
        rows::ProjectReader reader(read);
        VANTLE_TRY(found, read.next());
        if (!found) {
            return unexpected(StoreError::not_found(std::string(id)));
        }
        Project p = reader.read(read);

        // Sending archived = false for the Inbox is accepted; sending a name is refused even when
        // it equals the current one.
        if (p.is_inbox && (patch.name || patch.archived.value_or(false))) {
            return unexpected(StoreError::invalid("the Inbox can't be renamed or archived"));
        }
        if (patch.name) {
            VANTLE_TRY(name, checked_name(*patch.name));
            p.name = std::move(name);
        }
        if (patch.color) {
            p.color = *patch.color;
        }
        if (patch.description) {
            p.description = *patch.description;
        }
        if (patch.is_favorite) {
            p.is_favorite = *patch.is_favorite;
        }
        if (patch.archived) {
            p.archived = *patch.archived;
        }
        // The icon has three states: not present keeps the stored one, present without a value
        // clears it, and present with a value must pass the icon check first.
        if (patch.icon.present) {
            if (patch.icon.value) {
                VANTLE_TRY_VOID(checked(rules::project_icon(*patch.icon.value)));
            }
            p.icon = patch.icon.value;
        }
        VANTLE_TRY(st, sql::prepare(
                           db, "UPDATE project SET name = ?1, color = ?2, description = ?3, "
                               "is_favorite = ?4, archived = ?5, icon = ?6, updated_at = ?7 WHERE id = ?8"));
        st.bind(1, p.name);
        st.bind(2, p.color);
        st.bind(3, p.description);
        st.bind(4, p.is_favorite);
        st.bind(5, p.archived);
        st.bind(6, p.icon);
        st.bind(7, now_timestamp());
        st.bind(8, p.id);
        VANTLE_TRY_VOID(st.run());
        return p;
    });
}

StoreResult<void> delete_project(Store& store, std::string_view id) {
    if (id == "inbox") {
        return unexpected(StoreError::invalid("the Inbox can't be deleted"));
    }
    return store.with_lock([&](sqlite3* db) -> StoreResult<void> {
        // The project, its tasks and its sections go together or not at all.
        VANTLE_TRY(tx, sql::begin(db));
        VANTLE_TRY(changed, run_update(db,
                                       "UPDATE project SET deleted = 1, updated_at = ?1 "
                                       "WHERE id = ?2 AND deleted = 0",
                                       id));
        // A project that is already deleted matches no row, so deleting it twice gives not_found
        // the second time.
        if (!changed) {
            return unexpected(StoreError::not_found(std::string(id)));
        }
        // The changed flag is ignored here because a project without tasks is a normal case.
        VANTLE_TRY_VOID(
            run_update(db, "UPDATE task SET deleted = 1, updated_at = ?1 WHERE project_id = ?2", id));
        VANTLE_TRY(sections, sql::prepare(db, "DELETE FROM section WHERE project_id = ?1"));
        sections.bind(1, id);
        VANTLE_TRY_VOID(sections.run());
        return tx.commit();
    });
}

} // namespace vantle::core
