// Reminders, the notification list and web push through the real program on loopback: a reminder fires once
// across a restart and across two processes on one PostgreSQL, reaches the event stream, and goes out as an
// encrypted push that an independent implementation (http_ece, in a Node endpoint of ours) decrypts.

#include "data_api.hpp"
#include "database.hpp"
#include "event_support.hpp"
#include "moments.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <thread>

namespace vantle::server::testing {
namespace {

using namespace std::chrono_literals;

const std::vector<std::string> kFastPoll = {"--reminder-poll-ms", "100"};

std::int64_t now_ms() {
    return to_millis(std::chrono::system_clock::now());
}

Account account_on(std::uint16_t port, const std::string& email) {
    const auto s = sign_up(port, email);
    Account a{port, s.access_token, s.user_id, {}};
    for (const auto& p : a.get("/v1/projects").json()) {
        if (p["isInbox"] == true) {
            a.inbox_id = p["id"].get<std::string>();
        }
    }
    return a;
}

Json add_reminder(const Account& a, const std::string& title, std::int64_t at_ms) {
    return a.create("/v1/tasks",
                    {{"title", title}, {"projectId", a.inbox_id}, {"remindAt", format_moment(at_ms)}});
}

Json notifications(const Account& a) {
    auto r = a.get("/v1/notifications");
    EXPECT_EQ(r.status, 200) << r.body;
    return r.status == 200 ? r.json() : Json{{"items", Json::array()}, {"unread", 0}};
}

// Polls the list until it holds `count` items or the time passes; answers the last list.
Json wait_for_items(const Account& a, std::size_t count, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    Json list = notifications(a);
    while (list["items"].size() < count && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
        list = notifications(a);
    }
    return list;
}

class NoticesServerTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres && !postgres_url()) {
            GTEST_SKIP() << "VANTLE_TEST_PG_URL is not set (scripts/test.sh starts a PostgreSQL and sets it)";
        }
    }
};

TEST_P(NoticesServerTest, AReminderDueWhileTheServerWasDownFiresOnceAfterItStarts) {
    ServerProcess first(GetParam(), kFastPoll);
    const auto ann = account_on(first.port(), "ann@example.com");
    const auto task = add_reminder(ann, "Call the bank", now_ms() + 1500);
    EXPECT_EQ(first.stop(), 0) << first.log();
    std::this_thread::sleep_for(2s); // its time passes while nothing runs

    auto args = kFastPoll;
    args.insert(args.end(), {"--db", first.database_url()});
    {
        ServerProcess second(GetParam(), args);
        Account again = ann;
        again.port = second.port();
        const auto list = wait_for_items(again, 1);
        ASSERT_EQ(list["items"].size(), 1U) << list.dump();
        const auto& item = list["items"][0];
        EXPECT_EQ(item["kind"], "reminder");
        EXPECT_EQ(item["taskId"], task["id"]);
        EXPECT_EQ(item["taskTitle"], "Call the bank");
        EXPECT_TRUE(item["readAt"].is_null());
        EXPECT_EQ(list["unread"], 1);
        EXPECT_EQ(second.stop(), 0) << second.log();
    }
    ServerProcess third(GetParam(), args);
    Account later = ann;
    later.port = third.port();
    std::this_thread::sleep_for(500ms); // several sweeps
    EXPECT_EQ(notifications(later)["items"].size(), 1U) << "not again after another restart";
}

TEST_P(NoticesServerTest, TheNoticeReachesTheStreamAndCanBeMarkedRead) {
    ServerProcess server(GetParam(), kFastPoll);
    const auto ann = account_on(server.port(), "ann@example.com");
    EventReader stream(server.port(), ann.token);
    ASSERT_TRUE(stream.wait_for_event("ready"));
    const auto task = add_reminder(ann, "Water the plants", now_ms() + 300);
    const auto frame = stream.wait_for(
        [](const Frame& f) { return !f.comment && f.data.find("\"notification\"") != std::string::npos; });
    ASSERT_TRUE(frame) << server.log();
    const auto event = Json::parse(frame->data);
    EXPECT_EQ(event["type"], "notification");
    EXPECT_EQ(event["taskId"], task["id"]);

    const auto id = wait_for_items(ann, 1)["items"][0]["id"];
    auto r = ann.post("/v1/notifications/read", {{"ids", {id}}});
    EXPECT_EQ(r.status, 204) << r.body;
    auto list = notifications(ann);
    EXPECT_EQ(list["unread"], 0);
    EXPECT_TRUE(list["items"][0]["readAt"].is_string());
    EXPECT_TRUE(stream.wait_for(
        [](const Frame& f) { return f.data.find("notifications_read") != std::string::npos; }));

    // Another person's list stays theirs.
    const auto bob = account_on(server.port(), "bob@example.com");
    EXPECT_TRUE(notifications(bob)["items"].empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, NoticesServerTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& param_info) { return backend_name(param_info.param); });

TEST(NoticesTwoProcesses, TwoServersOnOnePostgresFireEachReminderOnce) {
    if (!postgres_url()) {
        GTEST_SKIP() << "VANTLE_TEST_PG_URL is not set (scripts/test.sh starts a PostgreSQL and sets it)";
    }
    ServerProcess a(Backend::Postgres, kFastPoll);
    auto args = kFastPoll;
    args.insert(args.end(), {"--db", a.database_url()});
    ServerProcess b(Backend::Postgres, args);
    const auto ann = account_on(a.port(), "ann@example.com");
    const auto at = now_ms() + 1000;
    constexpr std::size_t kTasks = 30;
    for (std::size_t i = 0; i < kTasks; ++i) {
        add_reminder(ann, "Task " + std::to_string(i), at);
    }
    wait_for_items(ann, kTasks);
    std::this_thread::sleep_for(600ms); // both keep sweeping
    const auto settled = notifications(ann);
    EXPECT_EQ(settled["items"].size(), kTasks) << "each once, whichever process claimed it";
    std::set<std::string> tasks;
    for (const auto& item : settled["items"]) {
        tasks.insert(item["taskId"].get<std::string>());
    }
    EXPECT_EQ(tasks.size(), kTasks);
    EXPECT_EQ(a.stop(), 0) << a.log();
    EXPECT_EQ(b.stop(), 0) << b.log();
}

// --- Web push -------------------------------------------------------------------------------------------

std::optional<std::string> find_node() {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        const auto dir = std::string(rest.substr(0, colon));
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        const auto candidate = std::filesystem::path(dir) / "node";
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return std::nullopt;
}

// The Node endpoint as a child process whose output the test reads line by line.
class PushEndpoint {
public:
    explicit PushEndpoint(const std::string& node) {
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            execl(node.c_str(), node.c_str(), VANTLE_PUSH_ENDPOINT_SCRIPT, VANTLE_HTTP_ECE_DIR, nullptr);
            _exit(127);
        }
        ::close(out[1]);
        m_fd = out[0];
    }
    PushEndpoint(const PushEndpoint&) = delete;
    PushEndpoint& operator=(const PushEndpoint&) = delete;
    ~PushEndpoint() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_fd);
    }

    std::optional<Json> next(std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (const auto nl = m_buffer.find('\n'); nl != std::string::npos) {
                auto line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return Json::parse(line, nullptr, false);
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            char buf[4096];
            const auto n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0) {
                return std::nullopt;
            }
            m_buffer.append(buf, static_cast<std::size_t>(n));
        }
    }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    std::string m_buffer;
};

std::size_t subscription_rows(const std::string& database_url) {
    auto db = Database::open(database_url, {.threads = 1});
    auto n = db->run_sync(
        [](Connection& c) { return c.query_one("SELECT COUNT(*) FROM push_subscriptions")->int64(0); });
    db->close();
    return static_cast<std::size_t>(n);
}

class PushTest : public NoticesServerTest {};

TEST_P(PushTest, ANoticeArrivesEncryptedAndSignedAtEachSubscriptionAndAGoneOneIsDropped) {
    // scripts/setup.sh installs both; a skip here would let the round trip go unchecked unnoticed.
    const auto node = find_node();
    ASSERT_TRUE(node) << "node is not on PATH; the push round trip needs it (scripts/setup.sh installs it)";
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(VANTLE_HTTP_ECE_DIR) / "package.json"))
        << "http_ece is missing from ui/node_modules (scripts/setup.sh runs npm ci in ui/)";
    auto args = kFastPoll;
    args.insert(args.end(), {"--push-http-loopback", "on"});
    ServerProcess server(GetParam(), args);
    const auto ann = account_on(server.port(), "ann@example.com");
    auto key = ann.get("/v1/push/key");
    ASSERT_EQ(key.status, 200) << key.body;
    const auto public_key = key.json()["publicKey"].get<std::string>();
    EXPECT_EQ(public_key.size(), 87U) << "65 bytes, base64url";
    EXPECT_EQ(server.log().find(public_key), std::string::npos);

    PushEndpoint endpoint(*node);
    const auto hello = endpoint.next();
    ASSERT_TRUE(hello && hello->contains("port")) << "the endpoint did not start";
    const std::string base = "http://127.0.0.1:" + std::to_string((*hello)["port"].get<int>());
    const Json keys = {{"p256dh", (*hello)["p256dh"]}, {"auth", (*hello)["auth"]}};
    for (const auto* path : {"/send/device-1", "/gone/device-2"}) {
        auto r = ann.post("/v1/push/subscribe",
                          {{"endpoint", base + path}, {"expirationTime", nullptr}, {"keys", keys}});
        EXPECT_EQ(r.status, 204) << r.body;
    }
    EXPECT_EQ(subscription_rows(server.database_url()), 2U);

    const auto task = add_reminder(ann, "Stretch ☕", now_ms());
    std::map<std::string, Json> received;
    for (int i = 0; i < 2; ++i) {
        auto report = endpoint.next();
        ASSERT_TRUE(report) << server.log();
        received[(*report)["path"].get<std::string>()] = *report;
    }
    for (const auto& [path, report] : received) {
        SCOPED_TRACE(path);
        ASSERT_FALSE(report.contains("error")) << report.dump();
        EXPECT_EQ(report["contentEncoding"], "aes128gcm");
        EXPECT_EQ(report["payload"]["kind"], "reminder");
        EXPECT_EQ(report["payload"]["title"], "Reminder");
        EXPECT_EQ(report["payload"]["body"], "Stretch ☕");
        EXPECT_EQ(report["payload"]["taskId"], task["id"]);
        const auto& vapid = report["vapid"];
        EXPECT_EQ(vapid["signatureValid"], true);
        EXPECT_EQ(vapid["k"], public_key);
        EXPECT_EQ(vapid["header"]["alg"], "ES256");
        EXPECT_EQ(vapid["claims"]["aud"], base);
        const auto exp = vapid["claims"]["exp"].get<std::int64_t>();
        EXPECT_GT(exp * 1000, now_ms());
        EXPECT_LE(exp * 1000, now_ms() + 24 * 3600 * 1000) << "RFC 8292 caps the expiry at a day";
        EXPECT_TRUE(vapid["claims"]["sub"].get<std::string>().starts_with("mailto:"));
    }
    // The service said 410 for the second: it is forgotten, the first stays.
    for (int i = 0; i < 100 && subscription_rows(server.database_url()) != 1; ++i) {
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(subscription_rows(server.database_url()), 1U);

    // Unsubscribing stops the pushes.
    EXPECT_EQ(ann.post("/v1/push/unsubscribe", {{"endpoint", base + "/send/device-1"}}).status, 204);
    EXPECT_EQ(subscription_rows(server.database_url()), 0U);
    add_reminder(ann, "Nobody hears this", now_ms());
    wait_for_items(ann, 2);
    EXPECT_FALSE(endpoint.next(700ms)) << "no push after unsubscribe";
}

TEST_P(PushTest, SubscriptionsAreChecked) {
    ServerProcess server(GetParam());
    const auto ann = account_on(server.port(), "ann@example.com");
    // A real point: the server's own public key is one.
    const auto point = ann.get("/v1/push/key").json()["publicKey"].get<std::string>();
    const std::string auth = "AAAAAAAAAAAAAAAAAAAAAA"; // 16 bytes
    struct Case {
        const char* what;
        Json body;
        const char* field;
    };
    const std::vector<Case> cases = {
        {"http endpoint (loopback http is off by default)",
         {{"endpoint", "http://127.0.0.1:9/x"}, {"keys", {{"p256dh", point}, {"auth", auth}}}},
         "endpoint"},
        {"not a URL",
         {{"endpoint", "push.example.com/x"}, {"keys", {{"p256dh", point}, {"auth", auth}}}},
         "endpoint"},
        {"credentials in the address",
         {{"endpoint", "https://user:pw@push.example.com/x"}, {"keys", {{"p256dh", point}, {"auth", auth}}}},
         "endpoint"},
        {"no keys", {{"endpoint", "https://push.example.com/x"}}, "keys.p256dh"},
        {"short point",
         {{"endpoint", "https://push.example.com/x"},
          {"keys", {{"p256dh", point.substr(0, 80)}, {"auth", auth}}}},
         "keys.p256dh"},
        {"point off the curve",
         {{"endpoint", "https://push.example.com/x"},
          {"keys", {{"p256dh", "BA" + std::string(85, 'A')}, {"auth", auth}}}},
         "keys.p256dh"},
        {"auth of 15 bytes",
         {{"endpoint", "https://push.example.com/x"},
          {"keys", {{"p256dh", point}, {"auth", "AAAAAAAAAAAAAAAAAAAA"}}}},
         "keys.auth"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = ann.post("/v1/push/subscribe", c.body);
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_TRUE(r.json()["error"]["fields"].contains(c.field)) << r.body;
    }
    EXPECT_EQ(subscription_rows(server.database_url()), 0U);
    auto ok = ann.post("/v1/push/subscribe", {{"endpoint", "https://push.example.com/x"},
                                              {"keys", {{"p256dh", point}, {"auth", auth + "=="}}}});
    EXPECT_EQ(ok.status, 204) << "padding is accepted: " << ok.body;
    EXPECT_EQ(ann.post("/v1/push/unsubscribe", Json::object()).status, 400);
    EXPECT_EQ(http_request(server.port(), "GET", "/v1/push/key").status, 401);
}

INSTANTIATE_TEST_SUITE_P(Backends, PushTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& param_info) { return backend_name(param_info.param); });

} // namespace
} // namespace vantle::server::testing
