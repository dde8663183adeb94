#include "notify/scheduler.hpp"

#include "data/now.hpp"
#include "notify/reminders.hpp"

#include <cstdio>

namespace vantle::server {

NoticeScheduler::NoticeScheduler(Database& db, SchedulerOptions options, NotificationSink notifications,
                                 MailSink mail)
    : m_db(db), m_options(std::move(options)), m_notifications(std::move(notifications)),
      m_mail(std::move(mail)) {
    if (!m_options.clock) {
        m_options.clock = [] { return now_millis(); };
    }
}

NoticeScheduler::~NoticeScheduler() {
    stop();
}

void NoticeScheduler::start() {
    m_thread = std::thread([this] {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            lock.unlock();
            sweep();
            lock.lock();
            m_wake.wait_for(lock, m_options.poll, [this] { return m_stopping; });
        }
    });
}

void NoticeScheduler::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void NoticeScheduler::sweep() {
    // A failed sweep (the database away for a moment) is tried again at the next interval; nothing was
    // claimed by a transaction that did not commit.
    try {
        const std::int64_t now = m_options.clock();
        auto reminders = m_db.run_sync([&](Connection& c) { return fire_due_reminders(c, now); });
        for (const auto& n : reminders) {
            m_notifications(n);
        }
        auto day_ends = m_db.run_sync([&](Connection& c) { return fire_day_ends(c, now); });
        for (const auto& n : day_ends.notifications) {
            m_notifications(n);
        }
        for (auto& m : day_ends.mails) {
            m_mail(std::move(m));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantle-server: reminder sweep failed: %s\n", e.what());
    }
}

} // namespace vantle::server
