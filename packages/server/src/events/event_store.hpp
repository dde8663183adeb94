#pragma once

// The kept history in the database: one row per event, numbered by one increasing sequence. Any process
// can replay from it, which is what lets several processes share one PostgreSQL.

#include "history.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantle::server {
class Connection;
struct Migration;
} // namespace vantle::server

namespace vantle::server::events {

// The schema step that makes the table (one text per dialect).
extern const std::string_view kEventsTableSqlite;
extern const std::string_view kEventsTablePostgres;

// The notification channel; its payload is "cursor\nuser id\nbody".
inline constexpr std::string_view kEventsChannel = "vantle_events";

struct StoredEvent {
    Cursor cursor = 0;
    std::string body;
};

// Stores one event, drops what falls out of the kept window (the newest `keep`), and notifies the channel.
// Runs inside the caller's transaction when there is one (the notification then goes out at commit).
Cursor append_event(Connection& conn, std::string_view user_id, std::string_view body, std::int64_t keep);

HistoryBounds history_bounds(Connection& conn);

// The user's kept events after `since`, oldest first.
std::vector<StoredEvent> events_after(Connection& conn, std::string_view user_id, Cursor since);

// The notification's payload and its reading; nothing when it is not one of ours.
std::string notice_payload(Cursor cursor, std::string_view user_id, std::string_view body);
struct Notice {
    Cursor cursor = 0;
    std::string_view user_id;
    std::string_view body;
};
std::optional<Notice> read_notice(std::string_view payload);

} // namespace vantle::server::events
