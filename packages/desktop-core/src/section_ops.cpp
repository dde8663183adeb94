/*
 * Lists, adds and removes the sections tasks are grouped under. Each function does its SQL inside
 * Store::with_lock and hands a failure back as the result instead of throwing. Adding checks the
 * name before the lock is taken, and deleting runs its two writes in one transaction.
 */
#include "checked.hpp"
#include "sqlite.hpp"
#include "text.hpp"
#include "try.hpp"
#include "vantle/core/operations.hpp"

namespace vantle::core {

using std::unexpected;

StoreResult<std::vector<Section>> list_sections(Store& store) {
    // Sections of every project come back in one list ordered by position alone, so those of
    // different projects can interleave; a caller groups them by project_id.
    return store.with_lock([](sqlite3* db) -> StoreResult<std::vector<Section>> {
        VANTLE_TRY(st,
                   sql::prepare(db, "SELECT id, project_id, name, position FROM section ORDER BY position"));
        std::vector<Section> out;
        VANTLE_TRY_VOID(
            st.each([&] { out.push_back(Section{st.text(0), st.text(1), st.text(2), st.real(3)}); }));
        return out;
    });
}

StoreResult<Section> add_section(Store& store, std::string_view project_id, std::string_view name) {
    VANTLE_TRY(trimmed, checked(rules::section_name(name)));
    return store.with_lock([&](sqlite3* db) -> StoreResult<Section> {
        VANTLE_TRY(max, sql::prepare(db, "SELECT MAX(position) FROM section WHERE project_id = ?1"));
        max.bind(1, project_id);
        VANTLE_TRY_VOID(max.expect_row());
        // MAX over no rows still answers one row, holding NULL, so a project's first section gets
        // 1.0. With 1.0 and 2.5 present the next gets 3.5.
        double position = max.type(0) == SQLITE_NULL ? 1.0 : max.real(0) + 1.0;
        Section s{text::new_uuid(), std::string(project_id), std::move(trimmed), position};
        VANTLE_TRY(
            st,
            sql::prepare(db, "INSERT INTO section (id, project_id, name, position) VALUES (?1, ?2, ?3, ?4)"));
        st.bind(1, s.id);
        st.bind(2, s.project_id);
        st.bind(3, s.name);
        st.bind(4, s.position);
        VANTLE_TRY_VOID(st.run());
        return s;
    });
}

StoreResult<void> delete_section(Store& store, std::string_view id) {
    return store.with_lock([&](sqlite3* db) -> StoreResult<void> {
        VANTLE_TRY(tx, sql::begin(db));
        // task.section_id has no foreign key, so the tasks are detached here by hand. An error in
        // either statement returns before the commit and rolls both back; an unknown id changes
        // nothing and succeeds.
        for (const char* text : {"UPDATE task SET section_id = NULL WHERE section_id = ?1",
                                 "DELETE FROM section WHERE id = ?1"}) {
            VANTLE_TRY(st, sql::prepare(db, text));
            st.bind(1, id);
            VANTLE_TRY_VOID(st.run());
        }
        return tx.commit();
    });
}

} // namespace vantle::core
