#include "event_store.hpp"

#include "database.hpp"

#include <chrono>

namespace vantle::server::events {

// user_id carries no foreign key: the history outlives nothing for long (it is a window), and a change
// that deletes an account must not fail on its own last event.
const std::string_view kEventsTableSqlite = R"(
CREATE TABLE events (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user_id TEXT NOT NULL,
    created_at INTEGER NOT NULL,
    body TEXT NOT NULL
);
CREATE INDEX events_user ON events (user_id, id);
)";

const std::string_view kEventsTablePostgres = R"(
CREATE TABLE events (
    id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    user_id TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    body TEXT NOT NULL
);
CREATE INDEX events_user ON events (user_id, id);
)";

namespace {

// "vantle" and 1: the lock that orders event inserts across every process on one PostgreSQL.
constexpr std::int64_t kEventsLock = 0x76616e746c650001;

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Cursor append_in_transaction(Connection& conn, std::string_view user_id, std::string_view body,
                             std::int64_t keep) {
    if (conn.dialect() == Dialect::Postgres) {
        // Sequence numbers are handed out at insert but become visible at commit; two writers could commit
        // in the other order, and a client that saw the later number would skip the earlier event on
        // resume. Holding this lock to commit makes numbering order and commit order the same. SQLite's
        // single writer gives that already.
        conn.query("SELECT pg_advisory_xact_lock($1)", {kEventsLock});
    }
    auto row =
        conn.query_one("INSERT INTO events (user_id, created_at, body) VALUES ($1, $2, $3) RETURNING id",
                       {std::string(user_id), now_ms(), std::string(body)});
    if (!row) {
        throw DatabaseError(DbErrorKind::Other, "storing an event returned no id");
    }
    const Cursor cursor = row->int64(0);
    if (cursor > keep) {
        // The window is a prefix cut by number, so the replay check can read the floor off the oldest row.
        conn.exec("DELETE FROM events WHERE id <= $1", {cursor - keep});
    }
    conn.notify(kEventsChannel, notice_payload(cursor, user_id, body));
    return cursor;
}

} // namespace

Cursor append_event(Connection& conn, std::string_view user_id, std::string_view body, std::int64_t keep) {
    if (keep < 1) {
        keep = 1; // the newest event is never dropped: the floor is read off the oldest kept one
    }
    if (conn.in_transaction()) {
        return append_in_transaction(conn, user_id, body, keep);
    }
    return conn.with_transaction(
        [&](Connection& c) { return append_in_transaction(c, user_id, body, keep); });
}

HistoryBounds history_bounds(Connection& conn) {
    // Two sub-queries: each MIN or MAX alone is one index probe, both in one aggregate can be a scan.
    auto row = conn.query_one("SELECT (SELECT MIN(id) FROM events), (SELECT MAX(id) FROM events)");
    HistoryBounds bounds;
    if (row && !row->is_null(0)) {
        bounds.floor = row->int64(0) - 1;
        bounds.latest = row->int64(1);
    }
    return bounds;
}

std::vector<StoredEvent> events_after(Connection& conn, std::string_view user_id, Cursor since) {
    auto result = conn.query("SELECT id, body FROM events WHERE user_id = $1 AND id > $2 ORDER BY id",
                             {std::string(user_id), since});
    std::vector<StoredEvent> out;
    out.reserve(result.rows.size());
    for (const auto& row : result.rows) {
        out.push_back({row.int64(0), row.text(1)});
    }
    return out;
}

std::string notice_payload(Cursor cursor, std::string_view user_id, std::string_view body) {
    std::string out = std::to_string(cursor);
    out += '\n';
    out += user_id;
    out += '\n';
    out += body;
    return out;
}

std::optional<Notice> read_notice(std::string_view payload) {
    const auto first = payload.find('\n');
    if (first == std::string_view::npos) {
        return std::nullopt;
    }
    const auto second = payload.find('\n', first + 1);
    if (second == std::string_view::npos || second == first + 1) {
        return std::nullopt;
    }
    auto cursor = parse_cursor(payload.substr(0, first));
    if (!cursor) {
        return std::nullopt;
    }
    return Notice{*cursor, payload.substr(first + 1, second - first - 1), payload.substr(second + 1)};
}

} // namespace vantle::server::events
