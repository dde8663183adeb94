#include "notify/reminders.hpp"

#include "moments.hpp"
#include "notify/day_end.hpp"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

namespace vantle::server {
namespace {

constexpr std::int64_t kSweepBatch = 500;
constexpr std::int64_t kDayEndTitles = 10;

// The partial index's condition, written as the index has it so both planners use it.
constexpr const char* kMayFire =
    "remind_at IS NOT NULL AND completed_at IS NULL AND (reminded_at IS NULL OR reminded_at <> remind_at)";

std::string day_end_mail_body(const std::string& name, const std::vector<std::string>& titles,
                              std::int64_t open) {
    std::string body = "Hi " + name + ",\n\nStill open today:\n\n";
    for (const auto& t : titles) {
        body += "- " + t + "\n";
    }
    if (open > static_cast<std::int64_t>(titles.size())) {
        body += "… and " + std::to_string(open - static_cast<std::int64_t>(titles.size())) + " more\n";
    }
    body += "\nYou can change this reminder under Settings, Sounds & reminders.\n";
    return body;
}

} // namespace

std::vector<NewNotification> fire_due_reminders(Connection& c, std::int64_t now_ms) {
    const std::string now = format_moment(now_ms);
    const std::string oldest = format_moment(now_ms - kReminderLateLimitMs);
    static const std::string due_sql = std::string("SELECT id, remind_at FROM tasks WHERE ") + kMayFire +
                                       " AND remind_at <= $1 AND remind_at > $2 ORDER BY remind_at LIMIT $3";
    static const std::string claim_sql = std::string("UPDATE tasks SET reminded_at = remind_at WHERE id = $1 "
                                                     "AND remind_at = $2 AND ") +
                                         kMayFire;
    std::vector<NewNotification> made;
    const auto due = c.query(Sql(due_sql), {now, oldest, kSweepBatch});
    for (const auto& row : due.rows) {
        const std::string& id = row.text(0);
        const std::string& remind_at = row.text(1);
        std::optional<NewNotification> fired;
        try {
            fired = c.with_transaction([&](Connection& tx) -> std::optional<NewNotification> {
                // Another process may have claimed it, or the task changed, since the read above.
                if (tx.exec(Sql(claim_sql), {id, remind_at}) != 1) {
                    return std::nullopt;
                }
                auto task = tx.query_one("SELECT owner_id, title FROM tasks WHERE id = $1", {id});
                if (!task) {
                    return std::nullopt;
                }
                NewNotification n;
                n.owner_id = task->text(0);
                n.kind = "reminder";
                n.task_id = id;
                n.task_title = task->text(1);
                n.created_at = now;
                insert_notification(tx, n);
                return n;
            });
        } catch (const DatabaseError& e) {
            // What committed so far still goes out; the rest waits for the next sweep.
            std::fprintf(stderr, "vantle-server: a reminder was not made: %s\n", e.what());
            break;
        }
        // Handed on only once committed.
        if (fired) {
            made.push_back(std::move(*fired));
        }
    }
    return made;
}

SweepResult fire_day_ends(Connection& c, std::int64_t now_ms) {
    SweepResult out;
    // The text filter keeps the JSON reading to the people who ever set the check-in.
    const auto people = c.query("SELECT s.user_id, s.settings, u.email, u.name, u.email_verified, d.day "
                                "FROM user_settings s JOIN users u ON u.id = s.user_id "
                                "LEFT JOIN day_end_sent d ON d.user_id = s.user_id "
                                "WHERE s.settings LIKE '%\"dayEnd\"%'");
    const std::string now = format_moment(now_ms);
    for (const auto& row : people.rows) {
        const auto settings = read_day_end(nlohmann::json::parse(row.text(1), nullptr, false));
        if (!settings) {
            continue;
        }
        const auto local = local_moment(now_ms, settings->zone);
        if (!day_end_due(*settings, local) || (!row.is_null(5) && row.text(5) == local.day)) {
            continue;
        }
        const std::string& user = row.text(0);
        const std::string& email = row.text(2);
        const std::string& name = row.text(3);
        const bool verified = row.int64(4) != 0;
        SweepResult one;
        try {
            c.with_transaction([&](Connection& tx) {
                one = {};
                // The day is claimed even when nothing is open, so it is looked at once.
                if (tx.exec("INSERT INTO day_end_sent (user_id, day) VALUES ($1, $2) ON CONFLICT (user_id) "
                            "DO UPDATE SET day = excluded.day WHERE day_end_sent.day <> excluded.day",
                            {user, local.day}) != 1) {
                    return;
                }
                const auto count = tx.query_one(
                    "SELECT COUNT(*) FROM tasks WHERE owner_id = $1 AND completed_at IS NULL AND "
                    "due_date IS NOT NULL AND due_date <= $2",
                    {user, local.day});
                const std::int64_t open = count ? count->int64(0) : 0;
                if (open == 0) {
                    return;
                }
                std::vector<std::string> titles;
                for (const auto& t :
                     tx.query("SELECT title FROM tasks WHERE owner_id = $1 AND completed_at IS NULL "
                              "AND due_date IS NOT NULL AND due_date <= $2 "
                              "ORDER BY due_date, priority, created_at, id LIMIT $3",
                              {user, local.day, kDayEndTitles})
                         .rows) {
                    titles.push_back(t.text(0));
                }
                NewNotification n;
                n.owner_id = user;
                n.kind = "day_end";
                n.data = {{"open", open}, {"titles", titles}};
                n.created_at = now;
                if (settings->notify) {
                    insert_notification(tx, n);
                    one.notifications.push_back(n);
                }
                // Mail goes only to an address its owner has confirmed.
                if (settings->email && verified) {
                    one.mails.push_back(
                        {email, notification_title(n), day_end_mail_body(name, titles, open)});
                }
            });
        } catch (const DatabaseError& e) {
            std::fprintf(stderr, "vantle-server: an end-of-day check-in was not made: %s\n", e.what());
            break;
        }
        // Handed on only once committed.
        std::move(one.notifications.begin(), one.notifications.end(), std::back_inserter(out.notifications));
        std::move(one.mails.begin(), one.mails.end(), std::back_inserter(out.mails));
    }
    return out;
}

} // namespace vantle::server
