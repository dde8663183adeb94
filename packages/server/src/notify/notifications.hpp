#pragma once

// A person's notification rows: making one, reading the list's items, and the title and body a notice
// shows outside the list (a pushed message, an e-mail).

#include "database.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vantle::server {

struct NewNotification {
    std::int64_t id = 0; // set by insert_notification
    std::string owner_id;
    std::string kind; // "reminder", "day_end", …
    std::optional<std::string> task_id;
    std::optional<std::string> task_title;
    nlohmann::json data = nlohmann::json::object();
    std::string created_at; // instant text
};

// Inserts the row inside the caller's transaction and sets n.id.
void insert_notification(Connection& c, NewNotification& n);

// The columns notification_item reads, in its order, for a query's SELECT list.
extern const char* const kNotificationColumns;
// One list item: id, kind, the optional actorName/taskId/taskTitle/issueKey, data, readAt, createdAt.
nlohmann::ordered_json notification_item(const Row& r);

// What the list shows as its title ("Reminder", "3 tasks still open today") and a one-line body.
std::string notification_title(const NewNotification& n);
std::string notification_body(const NewNotification& n);

// Called with each notification after the transaction that made it has committed.
using NotificationSink = std::function<void(const NewNotification&)>;

} // namespace vantle::server
