/*
 * Stores goals, their daily checks and notes, keeping each goal and note as the JSON body it
 * arrived in, with only the keys needed for lookup in columns of their own. Saves and imports
 * check the incoming JSON first and take the store's lock only once it has passed, so a refused
 * record writes nothing. Listing joins the stored bodies into an array without parsing them. A
 * save replaces a record with the same id, whereas an import leaves existing records as they are
 * and counts only what it added.
 */
#include "sqlite.hpp"
#include "try.hpp"
#include "vantle/core/growth.hpp"
#include "vantle/rules/calendar.hpp"

namespace vantle::core {
namespace {

using nlohmann::json;
using std::unexpected;

StoreError bad(std::string message) {
    return StoreError::invalid(std::move(message));
}

// Accepts JSON integers only, so 1.0 is refused. An unsigned value is compared with hi before the
// signed conversion, because one beyond the int64 range would turn negative: 18446744073709551615
// would read as -1. That comparison casts hi to unsigned, so hi must not be negative.
bool is_int_in(const json& v, std::int64_t lo, std::int64_t hi) {
    if (!v.is_number_integer()) {
        return false;
    }
    if (v.is_number_unsigned() && v.get<std::uint64_t>() > static_cast<std::uint64_t>(hi)) {
        return false;
    }
    auto n = v.get<std::int64_t>();
    return n >= lo && n <= hi;
}

// The fields the goal rules depend on; the rest of the record is the interface's.
StoreResult<std::string> checked_goal(const json& goal) {
    if (!goal.is_object()) {
        return unexpected(bad("a goal must be an object"));
    }
    auto id = goal.find("id");
    // The order of the tests matters: find's end must not be dereferenced, and get<std::string>
    // throws on a value that is not a string.
    if (id == goal.end() || !id->is_string() || id->get<std::string>().empty()) {
        return unexpected(bad("a goal needs an id"));
    }
    auto title = goal.find("title");
    if (title == goal.end() || !title->is_string()) {
        return unexpected(bad("a goal's title must be text"));
    }
    auto kind = goal.find("kind");
    // A kind that is not text compares unequal to both words and is refused here too, so no
    // separate type check is needed.
    if (kind == goal.end() || (*kind != "check" && *kind != "count")) {
        return unexpected(bad("a goal's kind must be \"check\" or \"count\""));
    }
    auto target = goal.find("target");
    if (target == goal.end() || !is_int_in(*target, 1, 1'000'000)) {
        return unexpected(bad("a goal's target must be a whole number of at least 1"));
    }
    auto days = goal.find("days");
    // The range covers each non-empty combination of seven bits: 127 has all seven set, and 0,
    // with no day chosen, is refused.
    if (days == goal.end() || !is_int_in(*days, 1, 127)) {
        return unexpected(bad("a goal's days must be a weekday set from 1 to 127"));
    }
    // Only the id is handed back. Callers store the whole object, so fields not checked here are
    // kept too.
    return id->get<std::string>();
}

// The parts of a note that get their own columns. parent_id is there so that delete_note can find
// children without reading bodies.
struct NoteKey {
    std::string id;
    std::optional<std::string> parent_id;
};

StoreResult<NoteKey> checked_note(const json& note) {
    if (!note.is_object()) {
        return unexpected(bad("a note must be an object"));
    }
    auto id = note.find("id");
    if (id == note.end() || !id->is_string() || id->get<std::string>().empty()) {
        return unexpected(bad("a note needs an id"));
    }
    auto kind = note.find("kind");
    // Any text will do for a note, unlike a goal, whose kind must be one of two words.
    if (kind == note.end() || !kind->is_string()) {
        return unexpected(bad("a note's kind must be text"));
    }
    NoteKey key{id->get<std::string>(), std::nullopt};
    auto parent = note.find("parentId");
    // A missing parentId and an explicit null mean the same, a note without a parent.
    if (parent != note.end() && !parent->is_null()) {
        if (!parent->is_string()) {
            return unexpected(bad("a note's parentId must be text or null"));
        }
        key.parent_id = parent->get<std::string>();
    }
    return key;
}

// Callers run this before any write, so a day that does not parse never reaches goal_check.
StoreResult<void> checked_day(std::string_view day) {
    if (!rules::calendar::parse_date(day)) {
        return unexpected(bad("a goal check's day must be a date (YYYY-MM-DD)"));
    }
    return {};
}

// The JSON array of the stored bodies, which were written by json::dump and so are valid JSON.
StoreResult<std::string> bodies(sqlite3* db, const char* query) {
    VANTLE_TRY(st, sql::prepare(db, query));
    std::string out = "[";
    VANTLE_TRY_VOID(st.each([&] {
        // The opening bracket is already there, so a size above 1 means a body precedes this one
        // and needs a comma. No rows give [].
        if (out.size() > 1) {
            out += ',';
        }
        out += st.text(0);
    }));
    out += ']';
    return out;
}

// Updating in place keeps the row and its rowid, so an edited goal holds its place in the list.
// INSERT OR REPLACE would delete the old row first, which would move the goal to the end and set
// off the cascade to its checks.
constexpr const char* kUpsertGoal = "INSERT INTO goal (id, body) VALUES (?1, ?2) "
                                    "ON CONFLICT(id) DO UPDATE SET body = excluded.body";
constexpr const char* kUpsertNote = "INSERT INTO note (id, parent_id, body) VALUES (?1, ?2, ?3) "
                                    "ON CONFLICT(id) DO UPDATE SET parent_id = excluded.parent_id, "
                                    "body = excluded.body";

} // namespace

StoreResult<std::string> list_goals(Store& store) {
    return store.with_lock([](sqlite3* db) -> StoreResult<std::string> {
        // Both reads happen under one hold of the lock, so the checks belong to the same state of
        // the store as the goals.
        VANTLE_TRY(goals, bodies(db, "SELECT body FROM goal ORDER BY rowid"));
        VANTLE_TRY(st, sql::prepare(db, "SELECT goal_id, day, count FROM goal_check ORDER BY day, goal_id"));
        json checks = json::array();
        VANTLE_TRY_VOID(st.each([&] {
            checks.push_back(json{{"goalId", st.text(0)}, {"day", st.text(1)}, {"count", st.int64(2)}});
        }));
        // The goals are already JSON text and are spliced in as they are; dumping them again would
        // turn them into a quoted string.
        return R"({"goals":)" + goals + R"(,"checks":)" + checks.dump() + "}";
    });
}

StoreResult<void> save_goal(Store& store, const json& goal) {
    // Checking needs no database, so it runs before the lock is taken.
    VANTLE_TRY(id, checked_goal(goal));
    return store.with_lock([&](sqlite3* db) -> StoreResult<void> {
        VANTLE_TRY(st, sql::prepare(db, kUpsertGoal));
        st.bind(1, id);
        st.bind(2, goal.dump());
        return st.run();
    });
}

StoreResult<void> delete_goal(Store& store, std::string_view id) {
    return store.with_lock([&](sqlite3* db) -> StoreResult<void> {
        // The checks go with it (ON DELETE CASCADE), in the same statement.
        VANTLE_TRY(st, sql::prepare(db, "DELETE FROM goal WHERE id = ?1"));
        st.bind(1, id);
        return st.run();
    });
}

StoreResult<void> set_goal_check(Store& store, const GoalCheck& check) {
    VANTLE_TRY_VOID(checked_day(check.day));
    return store.with_lock([&](sqlite3* db) -> StoreResult<void> {
        // The lookup and the write share one transaction, so the goal cannot vanish between them.
        // The early returns below leave without reaching the commit.
        VANTLE_TRY(tx, sql::begin(db));
        VANTLE_TRY(known, sql::prepare(db, "SELECT 1 FROM goal WHERE id = ?1"));
        known.bind(1, check.goal_id);
        VANTLE_TRY(found, known.next());
        if (!found) {
            return unexpected(bad("Goal not found"));
        }
        // The count replaces the stored one and is not added to it: 3 followed by 5 leaves 5. Zero
        // or less deletes the row, so the absence of a row stands for no progress, and deleting a
        // row that is not there succeeds.
        if (check.count > 0) {
            VANTLE_TRY(st,
                       sql::prepare(db, "INSERT INTO goal_check (goal_id, day, count) VALUES (?1, ?2, ?3) "
                                        "ON CONFLICT(goal_id, day) DO UPDATE SET count = excluded.count"));
            st.bind(1, check.goal_id);
            st.bind(2, check.day);
            st.bind(3, check.count);
            VANTLE_TRY_VOID(st.run());
        } else {
            VANTLE_TRY(st, sql::prepare(db, "DELETE FROM goal_check WHERE goal_id = ?1 AND day = ?2"));
            st.bind(1, check.goal_id);
            st.bind(2, check.day);
            VANTLE_TRY_VOID(st.run());
        }
        return tx.commit();
    });
}

StoreResult<std::string> list_notes(Store& store) {
    return store.with_lock([](sqlite3* db) { return bodies(db, "SELECT body FROM note ORDER BY rowid"); });
}

StoreResult<void> save_note(Store& store, const json& note) {
    VANTLE_TRY(key, checked_note(note));
    return store.with_lock([&](sqlite3* db) -> StoreResult<void> {
        VANTLE_TRY(st, sql::prepare(db, kUpsertNote));
        st.bind(1, key.id);
        st.bind(2, key.parent_id);
        st.bind(3, note.dump());
        return st.run();
    });
}

StoreResult<void> delete_note(Store& store, std::string_view id) {
    return store.with_lock([&](sqlite3* db) -> StoreResult<void> {
        // One statement removes the note and its direct children, so a failure cannot leave one
        // without the other.
        VANTLE_TRY(st, sql::prepare(db, "DELETE FROM note WHERE id = ?1 OR parent_id = ?1"));
        st.bind(1, id);
        return st.run();
    });
}

// Merges records into the store without overwriting any: on a matching key the stored row wins.
// Running the same import twice therefore adds nothing the second time and answers zeros, provided
// nothing was deleted in between.
StoreResult<GrowthImport> import_growth(Store& store, const json& goals, const json& checks,
                                        const json& notes) {
    if (!goals.is_array() || !checks.is_array() || !notes.is_array()) {
        return unexpected(bad("goals, checks and notes must be arrays"));
    }
    // Everything is checked before anything is written.
    std::vector<std::string> goal_ids;
    for (const auto& g : goals) {
        VANTLE_TRY(id, checked_goal(g));
        // Kept in step with the input array, since the write loop pairs goal_ids[i] with the body
        // in goals[i].
        goal_ids.push_back(std::move(id));
    }
    std::vector<GoalCheck> check_rows;
    for (const auto& c : checks) {
        auto goal_id = c.is_object() ? c.find("goalId") : c.end();
        auto day = c.is_object() ? c.find("day") : c.end();
        auto count = c.is_object() ? c.find("count") : c.end();
        // is_object is tested first, so for anything else none of the three iterators is
        // dereferenced. Unlike set_goal_check, a count of 0 is refused, as an import has nothing
        // to remove.
        if (!c.is_object() || goal_id == c.end() || !goal_id->is_string() || day == c.end() ||
            !day->is_string() || count == c.end() || !is_int_in(*count, 1, 1'000'000)) {
            return unexpected(bad("a goal check needs goalId, day and a count of at least 1"));
        }
        VANTLE_TRY_VOID(checked_day(day->get<std::string>()));
        check_rows.push_back(
            {goal_id->get<std::string>(), day->get<std::string>(), count->get<std::int64_t>()});
    }
    std::vector<NoteKey> note_keys;
    for (const auto& n : notes) {
        VANTLE_TRY(key, checked_note(n));
        note_keys.push_back(std::move(key));
    }
    return store.with_lock([&](sqlite3* db) -> StoreResult<GrowthImport> {
        GrowthImport done;
        VANTLE_TRY(tx, sql::begin(db));
        // Goals go in before checks because the insert of a check looks for its goal, which may
        // have arrived in this same import.
        for (std::size_t i = 0; i < goal_ids.size(); ++i) {
            VANTLE_TRY(st, sql::prepare(db, "INSERT OR IGNORE INTO goal (id, body) VALUES (?1, ?2)"));
            st.bind(1, goal_ids[i]);
            st.bind(2, goals[i].dump());
            VANTLE_TRY_VOID(st.run());
            // 1 when the row went in, 0 when its id was already present, including an id repeated
            // earlier in the same array.
            done.goals += sqlite3_changes(db);
        }
        for (const auto& c : check_rows) {
            // A check whose goal is neither stored nor imported is skipped without an error and
            // left out of the count. A check already stored for that goal and day keeps its count.
            VANTLE_TRY(st,
                       sql::prepare(db, "INSERT OR IGNORE INTO goal_check (goal_id, day, count) "
                                        "SELECT ?1, ?2, ?3 WHERE EXISTS (SELECT 1 FROM goal WHERE id = ?1)"));
            st.bind(1, c.goal_id);
            st.bind(2, c.day);
            st.bind(3, c.count);
            VANTLE_TRY_VOID(st.run());
            done.checks += sqlite3_changes(db);
        }
        for (std::size_t i = 0; i < note_keys.size(); ++i) {
            VANTLE_TRY(
                st, sql::prepare(db, "INSERT OR IGNORE INTO note (id, parent_id, body) VALUES (?1, ?2, ?3)"));
            st.bind(1, note_keys[i].id);
            st.bind(2, note_keys[i].parent_id);
            st.bind(3, notes[i].dump());
            VANTLE_TRY_VOID(st.run());
            done.notes += sqlite3_changes(db);
        }
        // The counts are answered only after the commit succeeds, so they never describe rows that
        // were not kept.
        VANTLE_TRY_VOID(tx.commit());
        return done;
    });
}

} // namespace vantle::core
