#include "rows.hpp"
#include "sqlite.hpp"
#include "text.hpp"
#include "vantle/core/clock.hpp"
#include "vantle/core/operations.hpp"

namespace vantle::core {
namespace {

using std::unexpected;

StoreResult<std::vector<Project>> list_by_archived(Store& store, bool archived) {
    return store.with_lock([&](sqlite3* db) {
        sql::Statement st(db, std::string(rows::kSelectProject) + " WHERE deleted = 0 AND archived = ?1" +
                                  rows::kProjectOrder);
        st.bind(1, archived);
        return rows::collect_projects(db, st);
    });
}

// Sets deleted and a fresh updated_at; answers whether a row changed.
StoreResult<bool> run_update(sqlite3* db, const char* text, std::string_view id) {
    sql::Statement st(db, text);
    if (!st.ok()) {
        return unexpected(sql::db_error(db));
    }
    st.bind(1, now_timestamp());
    st.bind(2, id);
    if (st.step() != SQLITE_DONE) {
        return unexpected(sql::db_error(db));
    }
    return sqlite3_changes(db) > 0;
}

} // namespace

StoreResult<std::vector<Project>> list_projects(Store& store) {
    return list_by_archived(store, false);
}

StoreResult<std::vector<Project>> list_archived_projects(Store& store) {
    return list_by_archived(store, true);
}

StoreResult<Project> add_project(Store& store, std::string_view name, std::string_view color) {
    std::string trimmed(text::trim(name));
    if (trimmed.empty()) {
        return unexpected(StoreError::invalid("project name is required"));
    }
    Project p;
    p.id = text::new_uuid();
    p.name = std::move(trimmed);
    p.color = std::string(color);
    return store.with_lock([&](sqlite3* db) -> StoreResult<Project> {
        sql::Statement st(db, "INSERT INTO project (id, name, color, updated_at) VALUES (?1, ?2, ?3, ?4)");
        if (!st.ok()) {
            return unexpected(sql::db_error(db));
        }
        st.bind(1, p.id);
        st.bind(2, p.name);
        st.bind(3, p.color);
        st.bind(4, now_timestamp());
        if (st.step() != SQLITE_DONE) {
            return unexpected(sql::db_error(db));
        }
        return p;
    });
}

StoreResult<Project> update_project(Store& store, std::string_view id, const ProjectPatch& patch) {
    return store.with_lock([&](sqlite3* db) -> StoreResult<Project> {
        sql::Statement read(db, std::string(rows::kSelectProject) + " WHERE id = ?1 AND deleted = 0");
        if (!read.ok()) {
            return unexpected(sql::db_error(db));
        }
        read.bind(1, id);
        rows::ProjectReader reader(read);
        int rc = read.step();
        if (rc == SQLITE_DONE) {
            return unexpected(StoreError::not_found(std::string(id)));
        }
        if (rc != SQLITE_ROW) {
            return unexpected(sql::db_error(db));
        }
        Project p = reader.read(read);

        if (p.is_inbox && (patch.name || patch.archived.value_or(false))) {
            return unexpected(StoreError::invalid("the Inbox can't be renamed or archived"));
        }
        if (patch.name) {
            std::string name(text::trim(*patch.name));
            if (name.empty()) {
                return unexpected(StoreError::invalid("project name is required"));
            }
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
        if (patch.icon.present) {
            if (patch.icon.value && patch.icon.value->size() > 40) {
                return unexpected(StoreError::invalid("unknown icon"));
            }
            p.icon = patch.icon.value;
        }
        sql::Statement st(db, "UPDATE project SET name = ?1, color = ?2, description = ?3, is_favorite = ?4, "
                              "archived = ?5, icon = ?6, updated_at = ?7 WHERE id = ?8");
        if (!st.ok()) {
            return unexpected(sql::db_error(db));
        }
        st.bind(1, p.name);
        st.bind(2, p.color);
        st.bind(3, p.description);
        st.bind(4, p.is_favorite);
        st.bind(5, p.archived);
        st.bind(6, p.icon);
        st.bind(7, now_timestamp());
        st.bind(8, p.id);
        if (st.step() != SQLITE_DONE) {
            return unexpected(sql::db_error(db));
        }
        return p;
    });
}

StoreResult<void> delete_project(Store& store, std::string_view id) {
    if (id == "inbox") {
        return unexpected(StoreError::invalid("the Inbox can't be deleted"));
    }
    return store.with_lock([&](sqlite3* db) -> StoreResult<void> {
        // The project, its tasks and its sections go together or not at all.
        sql::Transaction tx(db);
        if (!tx.began()) {
            return unexpected(tx.began().error());
        }
        auto changed = run_update(
            db, "UPDATE project SET deleted = 1, updated_at = ?1 WHERE id = ?2 AND deleted = 0", id);
        if (!changed) {
            return unexpected(changed.error());
        }
        if (!*changed) {
            return unexpected(StoreError::not_found(std::string(id)));
        }
        if (auto r = run_update(db, "UPDATE task SET deleted = 1, updated_at = ?1 WHERE project_id = ?2", id);
            !r) {
            return unexpected(r.error());
        }
        sql::Statement sections(db, "DELETE FROM section WHERE project_id = ?1");
        if (!sections.ok()) {
            return unexpected(sql::db_error(db));
        }
        sections.bind(1, id);
        if (sections.step() != SQLITE_DONE) {
            return unexpected(sql::db_error(db));
        }
        if (auto r = tx.commit(); !r) {
            return unexpected(r.error());
        }
        return {};
    });
}

} // namespace vantle::core
