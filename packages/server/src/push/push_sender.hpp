#pragma once

// Delivers each new notification to its owner's push subscriptions, on a thread of its own: send() queues
// and returns at once, so neither an I/O thread nor a sweep waits on a push service. A 404 or 410 from a
// service removes that subscription; other failures are logged (never with the endpoint, which is a
// capability) and dropped.

#include "database.hpp"
#include "notify/notifications.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace vantle::server::push {

struct PushOptions {
    std::string subject;              // the VAPID contact: an https address or mailto:
    bool allow_http_loopback = false; // test services on this machine
};

class PushSender {
public:
    PushSender(Database& db, PushOptions options);
    ~PushSender(); // stop()
    // Delivers what is queued, then ends the thread; later sends are dropped. Call before the database
    // closes.
    void stop();
    PushSender(const PushSender&) = delete;
    PushSender& operator=(const PushSender&) = delete;

    void send(const NewNotification& n);

    // The payload a service worker receives: {id, kind, title, body, taskId}.
    static std::string payload_of(const NewNotification& n);

private:
    void run();
    void deliver(const NewNotification& n);

    Database& m_db;
    PushOptions m_options;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<NewNotification> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace vantle::server::push
