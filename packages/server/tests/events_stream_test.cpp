// GET /v1/events against the real server on loopback, over SQLite and PostgreSQL: the ready event, changes
// with their origin, one user's events kept from another, resuming with `since`, the kept window, token
// expiry, heartbeats, SIGTERM, and two processes sharing one PostgreSQL.

#include "event_support.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace vantle::server::testing {
namespace {

using namespace std::chrono_literals;

// A change of the user's data that every build has: saving the settings publishes a "settings" event.
void change_settings(std::uint16_t port, const StreamAccount& who, const std::string& instance, int n) {
    const nlohmann::json body = {{"theme", n % 2 == 0 ? "dark" : "light"}, {"n", n}};
    const auto r = http_request(port, "PUT", "/v1/me/settings", body.dump(),
                                {{"Content-Type", "application/json"},
                                 {"Authorization", "Bearer " + who.access_token},
                                 {"X-Vantle-Instance", instance}});
    ASSERT_EQ(r.status, 200) << r.body;
}

nlohmann::json data_of(const std::optional<Frame>& f) {
    return f ? nlohmann::json::parse(f->data, nullptr, false) : nlohmann::json();
}

bool is_message(const Frame& f) {
    return !f.comment && f.event == "message";
}

class EventsTest : public ::testing::TestWithParam<Backend> {
protected:
    // A skip in SetUp skips the test's body too; in a helper it would only return from the helper.
    void SetUp() override {
        if (GetParam() == Backend::Postgres && !postgres_url()) {
            GTEST_SKIP() << "VANTLE_TEST_PG_URL is not set (scripts/test.sh starts a PostgreSQL and sets it)";
        }
    }
    void start(std::vector<std::string> args = {}) { server.emplace(GetParam(), std::move(args)); }
    void TearDown() override {
        if (server && server->running()) {
            EXPECT_EQ(server->stop(), 0) << server->log();
        }
    }
    std::uint16_t port() const { return server->port(); }

    std::optional<ServerProcess> server;
};

TEST_P(EventsTest, ReadyThenEachChangeWithItsOriginAndOnlyToItsUser) {
    start();
    const StreamAccount a = sign_up(port(), "a@example.test");
    const StreamAccount b = sign_up(port(), "b@example.test");
    EventReader sa(port(), a.access_token);
    EventReader sb(port(), b.access_token);

    const auto ready = sa.wait_for_event("ready");
    ASSERT_TRUE(ready) << server->log();
    EXPECT_NE(sa.head().find("text/event-stream"), std::string::npos) << sa.head();
    const auto r = data_of(ready);
    EXPECT_EQ(r["poll"], 0);
    ASSERT_TRUE(r["cursor"].is_number_integer()) << ready->data;
    ASSERT_TRUE(sb.wait_for_event("ready"));

    change_settings(port(), a, "instance-of-a", 1);
    const auto got = sa.wait_for(is_message);
    ASSERT_TRUE(got) << server->log();
    EXPECT_GT(std::stoll(got->id), r["cursor"].get<long long>());
    EXPECT_EQ(data_of(got),
              nlohmann::json({{"type", "settings"}, {"origin", "instance-of-a"}, {"actorId", a.user_id}}));

    // B's own change comes after A's on the server, so B's first message is B's if A's never reached B.
    change_settings(port(), b, "instance-of-b", 2);
    const auto first_b = sb.wait_for(is_message);
    ASSERT_TRUE(first_b);
    EXPECT_EQ(data_of(first_b)["actorId"], b.user_id);
    EXPECT_EQ(data_of(first_b)["origin"], "instance-of-b");
    EXPECT_FALSE(sa.wait_for(is_message, 300ms)) << "A saw B's change";
}

TEST_P(EventsTest, SinceReplaysWhatWasMissedAndExpiresWhenTheWindowMovedOn) {
    start({"--event-history", "3"});
    const StreamAccount a = sign_up(port(), "resume@example.test");
    std::vector<std::string> cursors;
    {
        EventReader s(port(), a.access_token);
        ASSERT_TRUE(s.wait_for_event("ready"));
        for (int n = 0; n < 2; ++n) {
            change_settings(port(), a, "i", n);
            const auto m = s.wait_for(is_message);
            ASSERT_TRUE(m);
            cursors.push_back(m->id);
        }
    }
    // Missed while away: the third change.
    change_settings(port(), a, "while-away", 2);
    {
        EventReader s(port(), a.access_token, cursors[0]);
        ASSERT_TRUE(s.wait_for_event("ready"));
        const auto second = s.wait_for(is_message);
        const auto third = s.wait_for(is_message);
        ASSERT_TRUE(second && third);
        EXPECT_EQ(second->id, cursors[1]);
        EXPECT_EQ(data_of(third)["origin"], "while-away");
        EXPECT_FALSE(s.wait_for(is_message, 200ms)) << "replayed more than was missed";
        // Live events follow the replay on the same stream.
        change_settings(port(), a, "live", 3);
        EXPECT_EQ(data_of(s.wait_for(is_message))["origin"], "live");
    }
    // Three events are kept; the first ones have been pruned, so a client that saw only the first missed
    // one that is gone: it must sync in full. A cursor never handed out, or unreadable, means the same.
    {
        // Events are stored after the change is answered; one reaching a stream has been stored.
        EventReader live(port(), a.access_token);
        ASSERT_TRUE(live.wait_for_event("ready"));
        change_settings(port(), a, "more", 4);
        ASSERT_TRUE(live.wait_for(is_message));
    }
    for (const std::string& since : {cursors[0], std::string("999999999"), std::string("abc")}) {
        EventReader s(port(), a.access_token, since);
        const auto expired = s.wait_for_event("expired");
        ASSERT_TRUE(expired) << "since=" << since;
        EXPECT_TRUE(std::none_of(s.frames().begin(), s.frames().end(), is_message)) << since;
        EXPECT_TRUE(s.closed_by_peer()) << since;
    }
}

TEST_P(EventsTest, HeartbeatsKeepAnIdleStreamAliveAndTheTokenStaysOutOfTheLog) {
    start({"--event-heartbeat-ms", "150"});
    const StreamAccount a = sign_up(port(), "idle@example.test");
    EventReader s(port(), a.access_token);
    ASSERT_TRUE(s.wait_for_event("ready"));
    int pings = 0;
    for (int i = 0; i < 2; ++i) {
        pings += s.wait_for([](const Frame& f) { return f.comment; }, 5s) ? 1 : 0;
    }
    EXPECT_EQ(pings, 2);
    // SIGTERM ends the stream and the server exits cleanly with it open.
    EXPECT_EQ(server->stop(), 0) << server->log();
    EXPECT_TRUE(s.closed_by_peer());
    EXPECT_NE(server->log().find("/v1/events"), std::string::npos) << server->log();
    EXPECT_EQ(server->log().find(a.access_token), std::string::npos) << "the token is in the log";
}

INSTANTIATE_TEST_SUITE_P(Backends, EventsTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& param_info) { return backend_name(param_info.param); });

// The token's expiry is set a moment ahead in the database the server uses, as a short-lived token would
// be; the open stream must end with "expired" when that moment passes, so the client refreshes.
TEST(EventsToken, AStreamEndsWithExpiredWhenItsTokenExpires) {
    ServerProcess server(Backend::Sqlite);
    const StreamAccount a = sign_up(server.port(), "expiry@example.test");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((server.data_dir() / "data" / "server.db").c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    const auto soon = std::chrono::duration_cast<std::chrono::milliseconds>(
                          (std::chrono::system_clock::now() + 1500ms).time_since_epoch())
                          .count();
    const std::string sql = "UPDATE access_tokens SET expires_at = " + std::to_string(soon);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    EventReader s(server.port(), a.access_token);
    ASSERT_TRUE(s.wait_for_event("ready")) << server.log();
    const auto expired = s.wait_for_event("expired", 10s);
    ASSERT_TRUE(expired);
    EXPECT_EQ(data_of(expired)["reason"], "token");
    EXPECT_TRUE(s.closed_by_peer());
    // Once expired, the token opens no stream at all.
    EXPECT_EQ(http_request(server.port(), "GET", "/v1/events?token=" + a.access_token).status, 401);
    EXPECT_EQ(server.stop(), 0) << server.log();
}

// Two server processes on one PostgreSQL: a change written through either reaches the streams held by the
// other, through the database's notifications.
TEST(EventsScaleOut, AChangeThroughOneProcessReachesStreamsOnTheOther) {
    if (!postgres_url()) {
        GTEST_SKIP() << "VANTLE_TEST_PG_URL is not set (scripts/test.sh starts a PostgreSQL and sets it)";
    }
    FreshPostgres pg;
    ServerProcess one(Backend::Sqlite, {"--db", pg.url()});
    ServerProcess two(Backend::Sqlite, {"--db", pg.url()});
    const StreamAccount a = sign_up(one.port(), "scale@example.test");

    EventReader on_one(one.port(), a.access_token);
    EventReader on_two(two.port(), a.access_token);
    ASSERT_TRUE(on_one.wait_for_event("ready"));
    ASSERT_TRUE(on_two.wait_for_event("ready")) << two.log();

    // Each process stores its event after answering, so the second change waits until the first
    // has reached both streams; otherwise the two could be stored in either order.
    change_settings(one.port(), a, "via-one", 1);
    std::vector<std::string> first_ids;
    for (auto* s : {&on_one, &on_two}) {
        const auto first = s->wait_for(is_message);
        ASSERT_TRUE(first) << one.log() << two.log();
        EXPECT_EQ(data_of(first)["origin"], "via-one");
        first_ids.push_back(first->id);
    }
    change_settings(two.port(), a, "via-two", 2);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto second = (i == 0 ? on_one : on_two).wait_for(is_message);
        ASSERT_TRUE(second) << one.log() << two.log();
        EXPECT_EQ(data_of(second)["origin"], "via-two");
        EXPECT_LT(std::stoll(first_ids[i]), std::stoll(second->id));
    }
    EXPECT_EQ(one.stop(), 0) << one.log();
    EXPECT_EQ(two.stop(), 0) << two.log();
}

} // namespace
} // namespace vantle::server::testing
