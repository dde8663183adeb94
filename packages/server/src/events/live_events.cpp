#include "live_events.hpp"

#include "database.hpp"
#include "event_store.hpp"

#include <cstdio>
#include <vector>

namespace vantle::server::events {

namespace {

// An instance id is a UUID; anything far longer is not one, and the notification must stay well under
// PostgreSQL's 8000-byte payload limit.
constexpr std::size_t kOriginLimit = 200;

} // namespace

LiveEvents::LiveEvents(Database& db, LiveSettings settings)
    : m_db(db), m_settings(settings), m_hub(settings.mailbox) {
    m_listen_id =
        m_db.listen(std::string(kEventsChannel), [this](std::string_view payload) { on_notice(payload); });
    m_writer = std::thread([this] { write_loop(); });
}

LiveEvents::~LiveEvents() {
    stop();
    m_db.unlisten(m_listen_id);
}

void LiveEvents::publish(const std::string& user_id, const ChangeEvent& event) {
    std::string body;
    if (event.origin.size() > kOriginLimit) {
        ChangeEvent trimmed = event;
        trimmed.origin.resize(kOriginLimit);
        body = event_json(trimmed);
    } else {
        body = event_json(event);
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_queue.emplace_back(user_id, std::move(body));
    }
    m_wake.notify_one();
}

void LiveEvents::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_writer.joinable()) {
        m_writer.join();
    }
}

void LiveEvents::write_loop() {
    for (;;) {
        std::vector<std::pair<std::string, std::string>> batch;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) {
                return; // stopping, and everything queued is stored
            }
            batch.assign(std::make_move_iterator(m_queue.begin()), std::make_move_iterator(m_queue.end()));
            m_queue.clear();
        }
        // Everything that queued up while the last batch was written goes in one transaction: under load
        // that is one commit for many changes instead of one each.
        try {
            m_db.run_sync([&](Connection& conn) {
                conn.with_transaction([&](Connection& tx) {
                    for (const auto& [user_id, body] : batch) {
                        append_event(tx, user_id, body, m_settings.history);
                    }
                });
            });
        } catch (const std::exception& e) {
            // The changes themselves are committed; the clients miss these events until their streams
            // reconnect and reload, which is what they do after any gap.
            std::fprintf(stderr, "live events: %zu events not stored: %s\n", batch.size(), e.what());
        }
    }
}

void LiveEvents::on_notice(std::string_view payload) {
    auto notice = read_notice(payload);
    if (!notice || !m_hub.has_streams(notice->user_id)) {
        return;
    }
    m_hub.deliver(notice->user_id, notice->cursor, std::make_shared<const std::string>(notice->body));
}

} // namespace vantle::server::events
