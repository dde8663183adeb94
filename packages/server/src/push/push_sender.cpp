#include "push/push_sender.hpp"

#include "moments.hpp"
#include "push/push_store.hpp"

#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace vantle::server::push {
namespace {

constexpr std::size_t kQueueLimit = 10'000;
constexpr std::int64_t kJwtLifetimeSeconds = std::int64_t{12} * 60 * 60;
constexpr std::size_t kTextLimit = 1000; // bytes of title or body in a payload; the record holds 4 KiB

void global_init_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Cut at a character boundary.
std::string clipped(const std::string& text) {
    if (text.size() <= kTextLimit) {
        return text;
    }
    std::size_t end = kTextLimit;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end) + "…";
}

std::size_t discard(char* /*data*/, std::size_t size, std::size_t count, void* /*user*/) {
    return size * count;
}

// POSTs the body; answers the HTTP status, or 0 when no answer came.
long post(const std::string& endpoint, const std::string& body, const std::string& authorization,
          bool allow_http) {
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        return 0;
    }
    const std::string auth_header = "Authorization: " + authorization;
    curl_slist* raw_headers = nullptr;
    for (const char* h : {"Content-Type: application/octet-stream", "Content-Encoding: aes128gcm",
                          "TTL: 86400", "Urgency: normal", auth_header.c_str()}) {
        raw_headers = curl_slist_append(raw_headers, h);
    }
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(raw_headers,
                                                                              curl_slist_free_all);
    curl_easy_setopt(curl.get(), CURLOPT_URL, endpoint.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, allow_http ? "https,http" : "https");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl.get(), CURLOPT_POST, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, discard);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    if (curl_easy_perform(curl.get()) != CURLE_OK) {
        return 0;
    }
    long status = 0;
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
    return status;
}

} // namespace

PushSender::PushSender(Database& db, PushOptions options) : m_db(db), m_options(std::move(options)) {
    global_init_once();
    m_thread = std::thread([this] { run(); });
}

PushSender::~PushSender() {
    stop();
}

void PushSender::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void PushSender::send(const NewNotification& n) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        if (m_queue.size() >= kQueueLimit) {
            std::fprintf(stderr, "vantle-server: push queue full, a notification was not pushed\n");
            return;
        }
        m_queue.push_back(n);
    }
    m_wake.notify_one();
}

std::string PushSender::payload_of(const NewNotification& n) {
    nlohmann::ordered_json payload{{"id", n.id},
                                   {"kind", n.kind},
                                   {"title", clipped(notification_title(n))},
                                   {"body", clipped(notification_body(n))}};
    if (n.task_id) {
        payload["taskId"] = *n.task_id;
    }
    return payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void PushSender::run() {
    for (;;) {
        NewNotification next;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) {
                return;
            }
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        try {
            deliver(next);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "vantle-server: push delivery failed: %s\n", e.what());
        }
    }
}

void PushSender::deliver(const NewNotification& n) {
    auto [keys, subscriptions] = m_db.run_sync([&](Connection& c) {
        auto subs = subscriptions_of(c, n.owner_id);
        return std::pair{subs.empty() ? VapidKeys{} : vapid_keys(c), std::move(subs)};
    });
    if (subscriptions.empty()) {
        return;
    }
    const std::string payload = payload_of(n);
    const std::int64_t expires =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() +
        kJwtLifetimeSeconds;
    for (const auto& s : subscriptions) {
        // Stored rows were checked when they came in; the rules may have been tightened since.
        const auto audience = origin_of(s.endpoint);
        const auto ua_public = base64url_decode(s.p256dh);
        const auto auth = base64url_decode(s.auth);
        if (!audience || !ua_public || !auth ||
            !endpoint_allowed(s.endpoint, m_options.allow_http_loopback)) {
            continue;
        }
        long status = 0;
        try {
            const std::string body = encrypt_payload(payload, *ua_public, *auth);
            status = post(s.endpoint, body, vapid_authorization(keys, *audience, expires, m_options.subject),
                          m_options.allow_http_loopback);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "vantle-server: a push was not sent: %s\n", e.what());
            continue;
        }
        if (status == 404 || status == 410) {
            m_db.run_sync([&](Connection& c) { drop_endpoint(c, s.endpoint); });
        } else if (status < 200 || status > 299) {
            std::fprintf(stderr, "vantle-server: a push service answered %ld\n", status);
        }
    }
}

} // namespace vantle::server::push
