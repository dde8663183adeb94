#include "data/data_schema.hpp"

#include <string>
#include <string_view>

namespace vantle::server {
namespace {

// Record instants are kept as the text the records carry (they compare as text); dates as YYYY-MM-DD text;
// flags 0/1 in INTEGER columns. Every row carries its owner, and every query names it.
// - tasks.labels: a JSON array of strings.
// - attachments: the bytes live in the database under ids the server makes; the client's file name is data.
// - idempotency_keys: the first answer to a creation, replayed for the same key within a day.
constexpr std::string_view kTables = R"sql(
CREATE TABLE sections (
 id TEXT PRIMARY KEY,
 owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
 project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
 name TEXT NOT NULL,
 position @REAL@ NOT NULL);
CREATE INDEX sections_owner ON sections(owner_id);
CREATE TABLE tasks (
 id TEXT PRIMARY KEY,
 owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
 project_id TEXT NOT NULL REFERENCES projects(id) ON DELETE CASCADE,
 title TEXT NOT NULL,
 description TEXT NOT NULL DEFAULT '',
 priority INTEGER NOT NULL DEFAULT 4,
 due_date TEXT,
 start_date TEXT,
 labels TEXT NOT NULL DEFAULT '[]',
 completed_at TEXT,
 created_at TEXT NOT NULL,
 updated_at TEXT NOT NULL,
 parent_id TEXT REFERENCES tasks(id) ON DELETE CASCADE,
 section_id TEXT REFERENCES sections(id) ON DELETE SET NULL,
 recurrence TEXT,
 remind_at TEXT,
 series_id TEXT,
 type TEXT NOT NULL DEFAULT 'task',
 position @REAL@ NOT NULL DEFAULT 0);
CREATE INDEX tasks_owner ON tasks(owner_id);
CREATE INDEX tasks_parent ON tasks(parent_id);
CREATE INDEX tasks_project ON tasks(project_id);
CREATE INDEX tasks_section ON tasks(section_id);
CREATE TABLE attachments (
 id TEXT PRIMARY KEY,
 owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
 task_id TEXT NOT NULL REFERENCES tasks(id) ON DELETE CASCADE,
 name TEXT NOT NULL,
 mime TEXT NOT NULL,
 size BIGINT NOT NULL,
 bytes @BLOB@ NOT NULL,
 created_at TEXT NOT NULL);
CREATE INDEX attachments_task ON attachments(task_id);
CREATE TABLE goals (
 id TEXT PRIMARY KEY,
 owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
 title TEXT NOT NULL,
 kind TEXT NOT NULL,
 target BIGINT NOT NULL,
 days BIGINT NOT NULL,
 remind_at TEXT,
 position BIGINT NOT NULL,
 archived INTEGER NOT NULL DEFAULT 0,
 created_at TEXT NOT NULL,
 updated_at TEXT NOT NULL);
CREATE INDEX goals_owner ON goals(owner_id);
CREATE TABLE goal_checks (
 goal_id TEXT NOT NULL REFERENCES goals(id) ON DELETE CASCADE,
 day TEXT NOT NULL,
 owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
 count BIGINT NOT NULL,
 PRIMARY KEY (goal_id, day));
CREATE INDEX goal_checks_owner ON goal_checks(owner_id);
CREATE TABLE notes (
 id TEXT PRIMARY KEY,
 owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
 kind TEXT NOT NULL,
 parent_id TEXT REFERENCES notes(id) ON DELETE CASCADE,
 title TEXT NOT NULL DEFAULT '',
 body TEXT NOT NULL DEFAULT '',
 cover TEXT,
 area TEXT,
 target_date TEXT,
 achieved_on TEXT,
 day TEXT,
 pinned INTEGER NOT NULL DEFAULT 0,
 position BIGINT NOT NULL,
 archived INTEGER NOT NULL DEFAULT 0,
 created_at TEXT NOT NULL,
 updated_at TEXT NOT NULL);
CREATE INDEX notes_owner ON notes(owner_id);
CREATE INDEX notes_parent ON notes(parent_id);
CREATE TABLE notifications (
 id @SERIAL@,
 owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
 kind TEXT NOT NULL,
 actor_name TEXT,
 task_id TEXT,
 task_title TEXT,
 issue_key TEXT,
 data TEXT NOT NULL DEFAULT '{}',
 read_at TEXT,
 created_at TEXT NOT NULL);
CREATE INDEX notifications_owner ON notifications(owner_id);
CREATE TABLE idempotency_keys (
 owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
 key TEXT NOT NULL,
 status INTEGER NOT NULL,
 body TEXT NOT NULL,
 created_at BIGINT NOT NULL,
 PRIMARY KEY (owner_id, key));
)sql";

std::string with_types(std::string_view blob, std::string_view real, std::string_view serial) {
    std::string text(kTables);
    for (auto [mark, type] :
         {std::pair{std::string_view("@BLOB@"), blob}, std::pair{std::string_view("@REAL@"), real},
          std::pair{std::string_view("@SERIAL@"), serial}}) {
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
            text.replace(at, mark.size(), type);
        }
    }
    return text;
}

} // namespace

Migration data_migration(int version) {
    static const std::string sqlite = with_types("BLOB", "REAL", "INTEGER PRIMARY KEY AUTOINCREMENT");
    static const std::string postgres = with_types("BYTEA", "DOUBLE PRECISION", "BIGSERIAL PRIMARY KEY");
    return {version, sqlite, postgres};
}

} // namespace vantle::server
