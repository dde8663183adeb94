#pragma once

// The server's timed notices, one sweep at a time: task reminders whose time has come and the end-of-day
// check-in. Each notice is claimed by one conditional write in the transaction that makes it, so several
// processes sweeping one database make it once.

#include "database.hpp"
#include "mail_message.hpp"
#include "notify/notifications.hpp"

#include <cstdint>
#include <vector>

namespace vantle::server {

// A reminder that passed longer ago than this (the server was down) is not announced.
constexpr std::int64_t kReminderLateLimitMs = std::int64_t{24} * 60 * 60 * 1000;

struct SweepResult {
    std::vector<NewNotification> notifications; // committed
    std::vector<MailMessage> mails;             // to send
};

// Makes a "reminder" notice for every open task whose remind_at is not after now and within the late
// limit, and whose current remind_at has not fired yet.
std::vector<NewNotification> fire_due_reminders(Connection& c, std::int64_t now_ms);

// The end-of-day check-in of every person whose "dayEnd" time has come in their zone today: once per local
// day, a "day_end" notice and/or an e-mail listing the open tasks due today or before, when there are any.
SweepResult fire_day_ends(Connection& c, std::int64_t now_ms);

} // namespace vantle::server
