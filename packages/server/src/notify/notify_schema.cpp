#include "notify/notify_schema.hpp"

namespace vantle::server {

// - tasks.reminded_at: the remind_at value whose notice was made. A changed remind_at differs from it, so
//   the task is due again; the partial index holds only tasks that may still fire.
// - day_end_sent: the person's local day whose check-in was handled (sent or found with nothing open).
// - push_keys: one row (id 1); the private key as PEM.
// - push_subscriptions: one row per endpoint; a browser that subscribes again under another account moves it.
const std::string_view kNotifySchema = R"sql(
ALTER TABLE tasks ADD COLUMN reminded_at TEXT;
CREATE INDEX tasks_reminder_due ON tasks(remind_at)
 WHERE remind_at IS NOT NULL AND completed_at IS NULL AND (reminded_at IS NULL OR reminded_at <> remind_at);
CREATE TABLE day_end_sent (
 user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
 day TEXT NOT NULL);
CREATE TABLE push_keys (
 id INTEGER PRIMARY KEY CHECK (id = 1),
 private_pem TEXT NOT NULL,
 public_key TEXT NOT NULL);
CREATE TABLE push_subscriptions (
 endpoint TEXT PRIMARY KEY,
 owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
 p256dh TEXT NOT NULL,
 auth TEXT NOT NULL,
 created_at TEXT NOT NULL);
CREATE INDEX push_subscriptions_owner ON push_subscriptions(owner_id);
)sql";

} // namespace vantle::server
