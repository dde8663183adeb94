#include "sqlite.hpp"
#include "text.hpp"
#include "vantle/core/operations.hpp"

namespace vantle::core {

using std::unexpected;

StoreResult<std::vector<Section>> list_sections(Store& store) {
    return store.with_lock([](sqlite3* db) -> StoreResult<std::vector<Section>> {
        sql::Statement st(db, "SELECT id, project_id, name, position FROM section ORDER BY position");
        if (!st.ok()) {
            return unexpected(sql::db_error(db));
        }
        std::vector<Section> out;
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            out.push_back(Section{st.text(0), st.text(1), st.text(2), st.real(3)});
        }
        if (rc != SQLITE_DONE) {
            return unexpected(sql::db_error(db));
        }
        return out;
    });
}

StoreResult<Section> add_section(Store& store, std::string_view project_id, std::string_view name) {
    std::string trimmed(text::trim(name));
    if (trimmed.empty()) {
        return unexpected(StoreError::invalid("section name is required"));
    }
    return store.with_lock([&](sqlite3* db) -> StoreResult<Section> {
        sql::Statement max(db, "SELECT MAX(position) FROM section WHERE project_id = ?1");
        if (!max.ok()) {
            return unexpected(sql::db_error(db));
        }
        max.bind(1, project_id);
        if (max.step() != SQLITE_ROW) {
            return unexpected(sql::db_error(db));
        }
        double position = max.type(0) == SQLITE_NULL ? 1.0 : max.real(0) + 1.0;
        Section s{text::new_uuid(), std::string(project_id), std::move(trimmed), position};
        sql::Statement st(db, "INSERT INTO section (id, project_id, name, position) VALUES (?1, ?2, ?3, ?4)");
        if (!st.ok()) {
            return unexpected(sql::db_error(db));
        }
        st.bind(1, s.id);
        st.bind(2, s.project_id);
        st.bind(3, s.name);
        st.bind(4, s.position);
        if (st.step() != SQLITE_DONE) {
            return unexpected(sql::db_error(db));
        }
        return s;
    });
}

StoreResult<void> delete_section(Store& store, std::string_view id) {
    return store.with_lock([&](sqlite3* db) -> StoreResult<void> {
        sql::Transaction tx(db);
        if (!tx.began()) {
            return unexpected(tx.began().error());
        }
        for (const char* text : {"UPDATE task SET section_id = NULL WHERE section_id = ?1",
                                 "DELETE FROM section WHERE id = ?1"}) {
            sql::Statement st(db, text);
            if (!st.ok()) {
                return unexpected(sql::db_error(db));
            }
            st.bind(1, id);
            if (st.step() != SQLITE_DONE) {
                return unexpected(sql::db_error(db));
            }
        }
        return tx.commit();
    });
}

} // namespace vantle::core
