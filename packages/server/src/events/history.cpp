#include "history.hpp"

#include <charconv>
#include <nlohmann/json.hpp>

namespace vantle::server::events {

Resume check_resume(Cursor since, HistoryBounds bounds) {
    // A cursor above the latest was not handed out by this database (it was reset, or the client talks to
    // another server now): the client's copy cannot be trusted to line up with ours.
    if (since < bounds.floor || since > bounds.latest) {
        return Resume::Expired;
    }
    return Resume::Replay;
}

std::optional<Cursor> parse_cursor(std::string_view text) {
    if (text.empty() || text.size() > 19) {
        return std::nullopt;
    }
    Cursor value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::string event_json(const ChangeEvent& event) {
    nlohmann::ordered_json body;
    body["type"] = event.type;
    if (!event.origin.empty()) {
        body["origin"] = event.origin;
    }
    if (!event.actor_id.empty()) {
        body["actorId"] = event.actor_id;
    }
    if (event.task_id) {
        body["taskId"] = *event.task_id;
    }
    if (event.project_id) {
        body["projectId"] = *event.project_id;
    }
    // The origin is the caller's own header text: bytes that are not UTF-8 are replaced, not thrown on.
    return body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

} // namespace vantle::server::events
