#include "notify/notifications.hpp"

namespace vantle::server {

const char* const kNotificationColumns =
    "id, kind, actor_name, task_id, task_title, issue_key, data, read_at, created_at";

void insert_notification(Connection& c, NewNotification& n) {
    auto row =
        c.query_one("INSERT INTO notifications (owner_id, kind, task_id, task_title, data, created_at) "
                    "VALUES ($1, $2, $3, $4, $5, $6) RETURNING id",
                    {n.owner_id, n.kind, n.task_id ? Value(*n.task_id) : Value(nullptr),
                     n.task_title ? Value(*n.task_title) : Value(nullptr), n.data.dump(), n.created_at});
    if (!row) {
        throw DatabaseError(DbErrorKind::Other, "a notification was not stored");
    }
    n.id = row->int64(0);
}

nlohmann::ordered_json notification_item(const Row& r) {
    nlohmann::ordered_json item{{"id", r.int64(0)}, {"kind", r.text(1)}};
    const char* optional_keys[] = {"actorName", "taskId", "taskTitle", "issueKey"};
    for (std::size_t i = 0; i < 4; ++i) {
        if (!r.is_null(i + 2)) {
            item[optional_keys[i]] = r.text(i + 2);
        }
    }
    auto data = nlohmann::ordered_json::parse(r.text(6), nullptr, false);
    item["data"] = data.is_object() ? data : nlohmann::ordered_json::object();
    item["readAt"] = r.is_null(7) ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.text(7));
    item["createdAt"] = r.text(8);
    return item;
}

std::string notification_title(const NewNotification& n) {
    if (n.kind == "reminder") {
        return "Reminder";
    }
    if (n.kind == "day_end") {
        const auto open = n.data.value("open", std::int64_t{0});
        return std::to_string(open) + (open == 1 ? " task" : " tasks") + " still open today";
    }
    return "Someone updated an issue";
}

std::string notification_body(const NewNotification& n) {
    if (n.kind == "day_end") {
        std::string body;
        int shown = 0;
        for (const auto& t : n.data.value("titles", nlohmann::json::array())) {
            if (!t.is_string() || shown == 3) {
                break;
            }
            body += (shown++ == 0 ? "" : " · ") + t.get<std::string>();
        }
        return body;
    }
    return n.task_title.value_or("");
}

} // namespace vantle::server
