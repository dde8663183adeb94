#pragma once

#include "change_events.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The bounded event history: every stored event has a cursor from one increasing sequence per database,
// so a client that saw cursor N can be sent exactly what came after it, by any process.
namespace vantle::server::events {

using Cursor = std::int64_t;

// What the history still holds: every event with floor < cursor <= latest. Pruning removes a prefix of the
// sequence and raises the floor; nothing after the floor is ever removed.
struct HistoryBounds {
    Cursor floor = 0;
    Cursor latest = 0;
};

enum class Resume {
    Replay,  // everything after the client's cursor is still held: send it
    Expired, // part of it was pruned, or the cursor was never handed out here: the client must sync in full
};

Resume check_resume(Cursor since, HistoryBounds bounds);

// A cursor from the query: decimal digits only, at most what fits. Anything else is a client fault.
std::optional<Cursor> parse_cursor(std::string_view text);

// The event as the stream sends it: {"type", "origin", "actorId", "taskId", "projectId"}, empty fields left
// out.
std::string event_json(const ChangeEvent& event);

// Live events that reach a stream while its replay is read may also be in the replay. Events of one
// user reach a process in cursor order, so anything at or below the last replayed cursor was replayed.
class ReplayGate {
public:
    void replayed(Cursor cursor) {
        if (cursor > m_upto) {
            m_upto = cursor;
        }
    }
    bool admits(Cursor cursor) const { return cursor > m_upto; }

private:
    Cursor m_upto = 0;
};

} // namespace vantle::server::events
