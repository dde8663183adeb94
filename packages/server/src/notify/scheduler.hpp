#pragma once

// The thread that looks for due reminders and end-of-day check-ins every poll interval and hands what it
// made on: each notification to the sink (the live event and the push), each e-mail to the mail sink. The
// state lives in the database, so a restart, or another process on the same database, changes nothing.

#include "database.hpp"
#include "mail_message.hpp"
#include "notify/notifications.hpp"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace vantle::server {

using MailSink = std::function<void(MailMessage)>;
using MillisClock = std::function<std::int64_t()>;

struct SchedulerOptions {
    std::chrono::milliseconds poll{10'000};
    MillisClock clock; // the system clock when empty
};

class NoticeScheduler {
public:
    NoticeScheduler(Database& db, SchedulerOptions options, NotificationSink notifications, MailSink mail);
    ~NoticeScheduler(); // stop()
    NoticeScheduler(const NoticeScheduler&) = delete;
    NoticeScheduler& operator=(const NoticeScheduler&) = delete;

    // Sweeps at once, then every poll interval, on a thread of its own.
    void start();
    void stop();

    // One sweep on the calling thread: what start() runs each time.
    void sweep();

private:
    Database& m_db;
    SchedulerOptions m_options;
    NotificationSink m_notifications;
    MailSink m_mail;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace vantle::server
