#include "vantle/core/store.hpp"

#include "rows.hpp"
#include "sqlite.hpp"

#include <array>
#include <string>
#include <system_error>

namespace vantle::core {
namespace {

// Each batch brings the schema to the version of its position (batch 0 → version 1).
constexpr std::array<const char*, kSchemaVersion> kMigrations = {
    R"sql(
CREATE TABLE project (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  color TEXT NOT NULL,
  is_inbox INTEGER NOT NULL DEFAULT 0,
  updated_at TEXT NOT NULL,
  deleted INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE task (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES project(id),
  title TEXT NOT NULL,
  description TEXT NOT NULL DEFAULT '',
  priority INTEGER NOT NULL DEFAULT 4,
  due_date TEXT,
  labels TEXT NOT NULL DEFAULT '[]',
  completed_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  deleted INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX task_due ON task(due_date) WHERE deleted = 0;
CREATE TABLE pending_op (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  body TEXT NOT NULL
);
CREATE TABLE meta (
  key TEXT PRIMARY KEY,
  value TEXT
);
)sql",
    R"sql(
ALTER TABLE task ADD COLUMN parent_id TEXT REFERENCES task(id) ON DELETE CASCADE;
ALTER TABLE task ADD COLUMN section_id TEXT;
ALTER TABLE task ADD COLUMN recurrence TEXT;
CREATE TABLE section (
  id TEXT PRIMARY KEY,
  project_id TEXT NOT NULL REFERENCES project(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  position REAL NOT NULL DEFAULT 0
);
ALTER TABLE project ADD COLUMN archived INTEGER NOT NULL DEFAULT 0;
ALTER TABLE project ADD COLUMN is_favorite INTEGER NOT NULL DEFAULT 0;
ALTER TABLE project ADD COLUMN description TEXT NOT NULL DEFAULT '';
)sql",
    "ALTER TABLE task ADD COLUMN remind_at TEXT;",
    "ALTER TABLE task ADD COLUMN series_id TEXT;",
    "ALTER TABLE project ADD COLUMN icon TEXT;",
    "ALTER TABLE task ADD COLUMN start_date TEXT;",
    // Daily goals and notes are the interface's records, kept whole as JSON; the keys the store acts on
    // (a goal's checks, a list's items) are columns.
    R"sql(
CREATE TABLE goal (
  id TEXT PRIMARY KEY,
  body TEXT NOT NULL
);
CREATE TABLE goal_check (
  goal_id TEXT NOT NULL REFERENCES goal(id) ON DELETE CASCADE,
  day TEXT NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY (goal_id, day)
);
CREATE TABLE note (
  id TEXT PRIMARY KEY,
  parent_id TEXT,
  body TEXT NOT NULL
);
CREATE INDEX note_parent ON note(parent_id) WHERE parent_id IS NOT NULL;
)sql",
};

std::expected<int, StoreError> user_version(sqlite3* db) {
    VANTLE_TRY(st, sql::prepare(db, "PRAGMA user_version"));
    VANTLE_TRY_VOID(st.expect_row());
    return static_cast<int>(st.int64(0));
}

// A batch and its version number commit together, so a failure leaves the file at the previous version
// with nothing half-applied, and the next start simply retries.
std::expected<void, StoreError> migrate(sqlite3* db) {
    VANTLE_TRY(version, user_version(db));
    for (int n = version + 1; n <= kSchemaVersion; ++n) {
        VANTLE_TRY(tx, sql::begin(db));
        VANTLE_TRY_VOID(sql::exec(db, kMigrations[static_cast<std::size_t>(n - 1)]));
        VANTLE_TRY_VOID(sql::exec(db, "PRAGMA user_version = " + std::to_string(n)));
        VANTLE_TRY_VOID(tx.commit());
    }
    return {};
}

} // namespace

Store::~Store() {
    sql::drop_cached(m_db);
    sqlite3_close_v2(m_db);
}

std::expected<std::unique_ptr<Store>, StoreError> Store::open(const std::filesystem::path& file) {
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The handle is owned from here on, even when opening failed.
    std::unique_ptr<Store> store(new Store(raw));
    if (rc != SQLITE_OK) {
        return std::unexpected(StoreError::database(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)));
    }
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_extended_result_codes(raw, 0);

    // No memory-mapped reads: they saved a fifth of a whole-history list at 100,000 tasks (read once a
    // session at most) but made every write of either connection about 0.3 ms slower.
    for (const char* pragma : {"PRAGMA foreign_keys = ON", "PRAGMA journal_mode = WAL",
                               // Every acknowledged write reaches the disk before the command answers.
                               "PRAGMA synchronous = FULL"}) {
        VANTLE_TRY_VOID(sql::exec(raw, pragma));
    }
    VANTLE_TRY_VOID(migrate(raw));
    // The due count runs after every write; with only task_due it visits every dated row's table entry,
    // which costs hundreds of milliseconds at 100,000 tasks. This index answers it from the index alone.
    // It is not a numbered migration, so the file stays at the shared schema version.
    // Likewise every task update re-applies the project to the task's sub-tasks, and deleting a task marks
    // them; without an index on parent_id both scan the whole table (about 15 ms at 100,000 tasks).
    // task_list_order holds the list order (rows::kTaskListOrder, which must stay its exact terms), so a list
    // is read in order instead of sorted: at 100,000 tasks the sort spilled to temporary files.
    for (const std::string& index :
         {std::string("CREATE INDEX IF NOT EXISTS task_open_due ON task(due_date) "
                      "WHERE deleted = 0 AND completed_at IS NULL"),
          std::string(
              "CREATE INDEX IF NOT EXISTS task_parent ON task(parent_id) WHERE parent_id IS NOT NULL"),
          std::string("CREATE INDEX IF NOT EXISTS task_list_order ON task(completed_at IS NOT NULL, "
                      "due_date IS NULL, due_date, priority, created_at) WHERE deleted = 0"),
          // The completions since a cut-off: those in the stored form by range, the few in another form
          // apart.
          std::string("CREATE INDEX IF NOT EXISTS task_completed ON task(completed_at) "
                      "WHERE deleted = 0 AND completed_at IS NOT NULL"),
          std::string("CREATE INDEX IF NOT EXISTS task_completed_odd ON task(completed_at) WHERE deleted = 0 "
                      "AND completed_at IS NOT NULL AND completed_at NOT GLOB ") +
              rows::kStoredInstantGlob}) {
        VANTLE_TRY_VOID(sql::exec(raw, index));
    }
    VANTLE_TRY_VOID(sql::exec(raw, "INSERT OR IGNORE INTO project (id, name, color, is_inbox, updated_at) "
                                   "VALUES ('inbox', 'Inbox', '#9aa3a8', 1, datetime('now'))"));
    return store;
}

std::expected<std::unique_ptr<Store>, StoreError> open_store(const Paths& paths) {
    std::error_code ignored;
    std::filesystem::create_directories(paths.store_dir(), ignored);
    return Store::open(paths.store_file());
}

} // namespace vantle::core
