/*
 * These tests check how core::open_store brings a database file to the current schema, what tasks
 * and projects look like when read through commands, and how prepared statements are reused. The
 * OpenStore tests run it on new, old, altered or unopenable files in a temporary folder and mostly
 * judge the result through a second SQLite connection, so that the file itself is the evidence.
 * The Records tests write through commands and, where damage is wanted, change rows over such a
 * connection before reading again. The statement cache is tested on an in-memory database without
 * a store.
 */
#include "test_support.hpp"

#include "../src/sqlite.hpp"
#include "vantle/core/operations.hpp"

#include <sqlite3.h>

using namespace vantle;
using vantle::test::CoreFixture;
using vantle::test::TempDir;

namespace {

// Raw access to a store file, for preparing old or damaged files the way other versions left them.
struct RawDb {
    // sqlite3_open creates a missing file but not its folders, so tests that prepare a file before
    // the store exists must create the "vantle" folder first.
    explicit RawDb(const std::filesystem::path& file) { sqlite3_open(file.c_str(), &db); }
    ~RawDb() { sqlite3_close(db); }
    // Runs each statement in the string in turn and stops at the first error. A failed ASSERT
    // returns only from this function, so the calling test goes on with the failure recorded.
    void exec(const std::string& sql) {
        char* err = nullptr;
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    }
    std::string scalar(const std::string& sql, int column = 0) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        std::string out = "<none>";
        if (sqlite3_step(st) == SQLITE_ROW) {
            auto* p = sqlite3_column_text(st, column);
            // The text belongs to the statement, so it has to be copied into out before
            // sqlite3_finalize frees it.
            out = p ? reinterpret_cast<const char*>(p) : "NULL";
        }
        sqlite3_finalize(st);
        return out;
    }
    bool has_column(const std::string& table, const std::string& column) {
        return scalar("SELECT COUNT(*) FROM pragma_table_info('" + table + "') WHERE name = '" + column +
                      "'") == "1";
    }
    sqlite3* db = nullptr;
};

// The first migrations as an older release wrote them.
const char* kVersion1 = R"sql(
CREATE TABLE project (id TEXT PRIMARY KEY, name TEXT NOT NULL, color TEXT NOT NULL,
  is_inbox INTEGER NOT NULL DEFAULT 0, updated_at TEXT NOT NULL, deleted INTEGER NOT NULL DEFAULT 0);
CREATE TABLE task (id TEXT PRIMARY KEY, project_id TEXT NOT NULL REFERENCES project(id), title TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '', priority INTEGER NOT NULL DEFAULT 4, due_date TEXT,
  labels TEXT NOT NULL DEFAULT '[]', completed_at TEXT, created_at TEXT NOT NULL, updated_at TEXT NOT NULL,
  deleted INTEGER NOT NULL DEFAULT 0);
CREATE INDEX task_due ON task(due_date) WHERE deleted = 0;
CREATE TABLE pending_op (id INTEGER PRIMARY KEY AUTOINCREMENT, body TEXT NOT NULL);
CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT);
PRAGMA user_version = 1;
)sql";
// Builds on the tables of kVersion1 and must run after it. Together they leave a version 3 file,
// without the columns and tables that later migrations add.
const char* kVersion2To3 = R"sql(
ALTER TABLE task ADD COLUMN parent_id TEXT REFERENCES task(id) ON DELETE CASCADE;
ALTER TABLE task ADD COLUMN section_id TEXT;
ALTER TABLE task ADD COLUMN recurrence TEXT;
CREATE TABLE section (id TEXT PRIMARY KEY, project_id TEXT NOT NULL REFERENCES project(id) ON DELETE CASCADE,
  name TEXT NOT NULL, position REAL NOT NULL DEFAULT 0);
ALTER TABLE project ADD COLUMN archived INTEGER NOT NULL DEFAULT 0;
ALTER TABLE project ADD COLUMN is_favorite INTEGER NOT NULL DEFAULT 0;
ALTER TABLE project ADD COLUMN description TEXT NOT NULL DEFAULT '';
ALTER TABLE task ADD COLUMN remind_at TEXT;
PRAGMA user_version = 3;
)sql";

// Opens the store below dir. An error is recorded without ending the test and gives a null
// pointer, so callers that go on to use the store must assert on it. A caller that ignores the
// result destroys the store at the end of that statement.
std::unique_ptr<core::Store> open_in(const TempDir& dir) {
    core::Paths paths{dir.path()};
    auto s = core::open_store(paths);
    EXPECT_TRUE(s.has_value()) << (s ? "" : s.error().message());
    return s ? std::move(*s) : nullptr;
}

} // namespace

// The store stays open while the second connection reads. In the query plan check, column 3 is the
// detail text of EXPLAIN QUERY PLAN, which names the index SQLite chose.
TEST(OpenStore, NewFileIsCurrentWithOnlyTheInbox) {
    TempDir dir;
    auto store = open_in(dir);
    ASSERT_TRUE(store);
    RawDb raw(dir.path() / "vantle" / "vantle.db");
    // The upgrade tests below expect the same number, so a new migration means changing it there
    // as well.
    EXPECT_EQ(raw.scalar("PRAGMA user_version"), "7");
    // WAL mode is stored in the file, which is why a connection that never asked for it still
    // reports it.
    EXPECT_EQ(raw.scalar("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM project"), "1");
    EXPECT_EQ(raw.scalar("SELECT id || '|' || name || '|' || color || '|' || is_inbox FROM project"),
              "inbox|Inbox|#9aa3a8|1");
    // SQLite's own clock form: blank separator, no fraction, no zone letter.
    EXPECT_EQ(raw.scalar("SELECT length(updated_at) || substr(updated_at, 11, 1) FROM project"), "19 ");
    // The due count is answered from its own partial index without touching the schema version.
    EXPECT_NE(
        raw.scalar("EXPLAIN QUERY PLAN SELECT COUNT(*) FROM task WHERE deleted = 0 AND completed_at IS NULL "
                   "AND due_date IS NOT NULL AND due_date <= '2025-01-01'",
                   3)
            .find("task_open_due"),
        std::string::npos);
    for (const char* table : {"pending_op", "meta", "section", "goal", "goal_check", "note"}) {
        EXPECT_EQ(raw.scalar(std::string("SELECT COUNT(*) FROM sqlite_master WHERE name = '") + table + "'"),
                  "1");
    }
}

// The colour and time are markers: if the second open wrote the Inbox again they would be lost,
// and a second row would change the count. The expected text joins the three values: 1, #123456
// and then.
TEST(OpenStore, SecondStartLeavesTheInboxAlone) {
    TempDir dir;
    open_in(dir);
    RawDb raw(dir.path() / "vantle" / "vantle.db");
    raw.exec("UPDATE project SET color = '#123456', updated_at = 'then' WHERE id = 'inbox'");
    open_in(dir);
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) || color || updated_at FROM project"), "1#123456then");
}

// The block closes the preparing connection before the store opens the file. The old row must keep
// its values, and a fresh read of the version shows that the upgrade ran to the end.
TEST(OpenStore, VersionThreeFileGetsOnlyTheLaterMigrations) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "vantle");
    auto file = dir.path() / "vantle" / "vantle.db";
    {
        RawDb raw(file);
        raw.exec(kVersion1);
        raw.exec(kVersion2To3);
        raw.exec(
            "INSERT INTO project (id, name, color, is_inbox, updated_at) VALUES ('p1', 'Home', '#fff', 0, "
            "'x');"
            "INSERT INTO task (id, project_id, title, priority, due_date, labels, created_at, updated_at, "
            "remind_at) VALUES ('t1', 'p1', 'Old task', 2, '2025-01-02', '[\"a\"]', 'c', 'u', 'r')");
    }
    auto store = open_in(dir);
    ASSERT_TRUE(store);
    auto tasks = core::list_tasks(*store);
    ASSERT_TRUE(tasks && tasks->size() == 1);
    const auto& t = tasks->front();
    EXPECT_EQ(t.title, "Old task");
    EXPECT_EQ(t.priority, 2);
    EXPECT_EQ(t.labels, std::vector<std::string>{"a"});
    EXPECT_EQ(t.remind_at, "r");
    // These fields have no column in a version 3 file, so a task from before the upgrade must read
    // them as empty.
    EXPECT_FALSE(t.series_id || t.start_date);
    auto projects = core::list_projects(*store);
    ASSERT_TRUE(projects);
    ASSERT_EQ(projects->size(), 2u); // the Inbox was added beside the old project
    EXPECT_FALSE(projects->at(1).icon);
    RawDb raw(file);
    EXPECT_EQ(raw.scalar("PRAGMA user_version"), "7");
}

// A batch must apply as a whole or not at all. If the version stayed at 1 while some new columns
// remained, each later start would fail on a duplicate column and the file could not be upgraded
// again.
TEST(OpenStore, FailedMigrationLeavesNothingHalfApplied) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "vantle");
    auto file = dir.path() / "vantle" / "vantle.db";
    {
        RawDb raw(file);
        raw.exec(kVersion1);
        // A column migration 2 adds in its last statement already exists, so that batch fails late.
        raw.exec("ALTER TABLE project ADD COLUMN description TEXT");
    }
    core::Paths paths{dir.path()};
    auto failed = core::open_store(paths);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message(), "database error: duplicate column name: description");
    RawDb raw(file);
    EXPECT_EQ(raw.scalar("PRAGMA user_version"), "1");
    EXPECT_FALSE(raw.has_column("task", "parent_id")) << "earlier statements of the failed batch were kept";

    // Dropping the column removes the only conflict. The retry then runs the batch from its first
    // statement, which works only because the failed attempt left none of its columns behind.
    raw.exec("ALTER TABLE project DROP COLUMN description");
    EXPECT_TRUE(open_in(dir)) << "the retry after the cause is gone must succeed";
    EXPECT_EQ(raw.scalar("PRAGMA user_version"), "7");
}

// Version 9 is above the 7 this code writes. The open must succeed without lowering the number.
// Each temporary RawDb closes at the end of its statement, so the version is set before the store
// opens.
TEST(OpenStore, NewerFileIsUsedUnchanged) {
    TempDir dir;
    open_in(dir);
    auto file = dir.path() / "vantle" / "vantle.db";
    RawDb(file).exec("PRAGMA user_version = 9");
    EXPECT_TRUE(open_in(dir));
    EXPECT_EQ(RawDb(file).scalar("PRAGMA user_version"), "9");
}

// Only the prefix is compared, as the rest of the message is the database's own wording.
TEST(OpenStore, UnopenableFileIsAnError) {
    TempDir dir;
    // A folder where the file should be.
    std::filesystem::create_directories(dir.path() / "vantle" / "vantle.db");
    core::Paths paths{dir.path()};
    auto r = core::open_store(paths);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().message().starts_with("database error: ")) << r.error().message();
}

using Records = CoreFixture;

// Comparing the key lists as vectors catches a missing, extra or moved key. Unset values must be
// present as null, not left out.
TEST_F(Records, TaskHasEveryKeyInOrderWithNulls) {
    auto t = add({{"title", "  Buy milk  "}});
    std::vector<std::string> keys;
    for (auto& [k, v] : t.items()) {
        keys.push_back(k);
    }
    EXPECT_EQ(keys,
              (std::vector<std::string>{"id", "projectId", "title", "description", "priority", "dueDate",
                                        "labels", "completedAt", "createdAt", "updatedAt", "parentId",
                                        "sectionId", "recurrence", "remindAt", "seriesId", "startDate"}));
    EXPECT_EQ(t["title"], "Buy milk");
    EXPECT_EQ(t["projectId"], "inbox");
    EXPECT_EQ(t["priority"], 4);
    EXPECT_EQ(t["labels"], nlohmann::ordered_json::array());
    EXPECT_TRUE(t["dueDate"].is_null() && t["startDate"].is_null() && t["completedAt"].is_null());
    std::string id = t["id"];
    EXPECT_EQ(id.size(), 36u);
    // Eight digits, a dash, four digits and a dash fill positions 0 to 13, so position 14 holds
    // the version digit.
    EXPECT_EQ(id[14], '4') << "version-4 UUID";
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef-"), std::string::npos);
    std::string created = t["createdAt"];
    // The form is that of 2026-01-02T09:00:00.000Z: T at position 10, the dot at 19 and Z as the
    // last of 24 characters.
    EXPECT_EQ(created.size(), 24u);
    EXPECT_EQ(created[10], 'T');
    EXPECT_EQ(created[19], '.');
    EXPECT_EQ(created.back(), 'Z');
    EXPECT_EQ(t["createdAt"], t["updatedAt"]);

    auto projects = ok("list_projects");
    std::vector<std::string> pkeys;
    for (auto& [k, v] : projects[0].items()) {
        pkeys.push_back(k);
    }
    EXPECT_EQ(pkeys, (std::vector<std::string>{"id", "name", "color", "isInbox", "archived", "isFavorite",
                                               "description", "icon"}));
    EXPECT_EQ(projects[0]["isInbox"], true);
}

// One bad element empties the whole list: ["a",null] reads as [], not as ["a"]. The task itself
// must still be listed.
TEST_F(Records, DamagedLabelsReadAsEmpty) {
    auto t = add({{"title", "x"}, {"labels", {"home", "errand"}}});
    RawDb raw(paths.store_file());
    EXPECT_EQ(raw.scalar("SELECT labels FROM task"), R"(["home","errand"])") << "compact JSON text";
    for (const char* damaged : {"not json", "{\"a\":1}", "[1,2]", "[\"a\",null]", ""}) {
        raw.exec(std::string("UPDATE task SET labels = '") + damaged + "'");
        auto list = ok("list_tasks");
        EXPECT_EQ(list[0]["labels"], nlohmann::ordered_json::array()) << damaged;
    }
}

// SQLite keeps text in an integer column when it cannot convert it, so the row really holds
// 'high'. Unlike damaged labels, this fails the whole list.
TEST_F(Records, UnreadablePriorityFailsTheReadAsDatabaseError) {
    add({{"title", "x"}});
    RawDb(paths.store_file()).exec("UPDATE task SET priority = 'high'");
    EXPECT_TRUE(fails("list_tasks", nlohmann::ordered_json::object()).starts_with("database error: "));
}

// The text is SQLite's own and appears only while foreign keys are enforced on the store's
// connection. The empty list afterwards shows that no row was left behind.
TEST_F(Records, UnknownProjectIsAForeignKeyDatabaseError) {
    EXPECT_EQ(fails("add_task", {{"input", {{"title", "x"}, {"projectId", "nope"}}}}),
              "database error: FOREIGN KEY constraint failed");
    EXPECT_EQ(ok("list_tasks").size(), 0u);
}

// The inner blocks matter: a statement goes back to the cache when its wrapper is destroyed, so
// the end of the first block is what makes kept available again.
TEST(StatementCache, HandsOutAKeptStatementOnceAtATimeAndUnbound) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    static const char* kText = "SELECT ?1";
    sqlite3_stmt* kept = nullptr;
    {
        auto first = core::sql::prepare_cached(db, kText);
        ASSERT_TRUE(first.has_value());
        kept = first->get();
        first->bind(1, "bound");
        ASSERT_TRUE(first->next().value());
        // Still in use: a second caller must not get the same statement and step it under the first.
        auto second = core::sql::prepare_cached(db, kText);
        ASSERT_TRUE(second.has_value());
        EXPECT_NE(second->get(), kept);
        second->bind(1, "other");
        ASSERT_TRUE(second->next().value());
        // Both rows are read after both statements were stepped. With a shared statement, binding
        // or stepping the second would have disturbed the first.
        EXPECT_EQ(first->text(0), "bound");
        EXPECT_EQ(second->text(0), "other");
    }
    {
        auto again = core::sql::prepare_cached(db, kText);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->get(), kept) << "returned to the cache when its user was done";
        ASSERT_TRUE(again->next().value());
        // An unbound ?1 reads as NULL. A value left over from the first use would show up here as
        // text.
        EXPECT_EQ(again->type(0), SQLITE_NULL) << "reset and unbound before it is handed out again";
    }
    EXPECT_FALSE(core::sql::prepare_cached(db, "SELECT FROM nowhere").has_value());
    // sqlite3_close refuses with SQLITE_BUSY while a statement is unfinalized, so the cache has to
    // let go of its statements first.
    core::sql::drop_cached(db);
    EXPECT_EQ(sqlite3_close(db), SQLITE_OK) << "every kept statement was finalized";
}
