// The throttle over a real database, SQLite and PostgreSQL: the window arithmetic, keys, and one limit
// shared by every process that uses the database.

#include "../src/database.hpp"
#include "../src/throttle.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

namespace vantle::server::testing {
namespace {

using namespace std::chrono_literals;

struct FakeTime {
    std::chrono::system_clock::time_point now{std::chrono::sys_days{std::chrono::year{2026} / 3 / 1}};
    Throttle::Clock clock() {
        return [this] { return now; };
    }
};

class ThrottleTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres) {
            if (!postgres_url()) {
                GTEST_SKIP()
                    << "VANTLE_TEST_PG_URL is not set (scripts/test.sh starts a PostgreSQL and sets it)";
            }
            pg.emplace();
            url = pg->url();
        } else {
            url = "sqlite:" + (dir.path() / "throttle.db").string();
        }
        db = Database::open(url, {.threads = 1});
        db->run_sync([](Connection& c) { c.exec_script(kThrottleTable); });
    }

    // One event if allowed, as the routes do it: ask, then record.
    std::optional<std::chrono::seconds> take(Throttle& t, const std::string& key, ThrottleRule rule) {
        return db->run_sync([&](Connection& c) {
            auto wait = t.blocked(c, key, rule);
            if (!wait) {
                t.record(c, key, rule);
            }
            return wait;
        });
    }
    std::optional<std::chrono::seconds> blocked(Throttle& t, const std::string& key, ThrottleRule rule) {
        return db->run_sync([&](Connection& c) { return t.blocked(c, key, rule); });
    }

    TempDir dir;
    std::optional<FreshPostgres> pg;
    std::string url;
    std::unique_ptr<Database> db;
};

TEST_P(ThrottleTest, AllowsTheLimitThenGivesTheWaitUntilTheOldestEventLeavesTheWindow) {
    FakeTime time;
    Throttle throttle(time.clock());
    const ThrottleRule rule{3, 60s};
    EXPECT_FALSE(take(throttle, "a", rule));
    time.now += 10s;
    EXPECT_FALSE(take(throttle, "a", rule));
    time.now += 10s;
    EXPECT_FALSE(take(throttle, "a", rule));
    // Three events at 0, 10 and 20 s: the fourth must wait for the first to be 60 s old.
    EXPECT_EQ(take(throttle, "a", rule), 40s);
    EXPECT_EQ(blocked(throttle, "a", rule), 40s);
    time.now += 39s + 500ms;
    EXPECT_EQ(blocked(throttle, "a", rule), 1s); // rounded up, never 0
    time.now += 500ms;
    EXPECT_FALSE(take(throttle, "a", rule));
    // Now at 60 s: events at 10, 20 and 60; the next frees at 70.
    EXPECT_EQ(blocked(throttle, "a", rule), 10s);
}

TEST_P(ThrottleTest, KeysAreIndependentAndClearForgetsOne) {
    FakeTime time;
    Throttle throttle(time.clock());
    const ThrottleRule rule{1, 300s};
    EXPECT_FALSE(take(throttle, "account:ann", rule));
    EXPECT_TRUE(take(throttle, "account:ann", rule));
    EXPECT_FALSE(take(throttle, "account:bob", rule));
    db->run_sync([](Connection& c) { Throttle::clear(c, "account:ann"); });
    EXPECT_FALSE(take(throttle, "account:ann", rule));
    EXPECT_TRUE(take(throttle, "account:bob", rule));
}

TEST_P(ThrottleTest, RecordCountsWithoutAskingAndBlockedRecordsNothing) {
    FakeTime time;
    Throttle throttle(time.clock());
    const ThrottleRule rule{2, 60s};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(blocked(throttle, "k", rule));
    }
    db->run_sync([&](Connection& c) {
        throttle.record(c, "k", rule);
        throttle.record(c, "k", rule);
    });
    EXPECT_EQ(blocked(throttle, "k", rule), 60s);
}

TEST_P(ThrottleTest, ProcessesSharingTheDatabaseShareTheLimit) {
    // A second server process is a second Database handle and a second Throttle on the same store.
    FakeTime time;
    Throttle first(time.clock());
    Throttle second(time.clock());
    auto other_db = Database::open(url, {.threads = 1});
    const ThrottleRule rule{4, 900s};
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(take(first, "sign-in:ann@example.com", rule));
        other_db->run_sync([&](Connection& c) {
            ASSERT_FALSE(second.blocked(c, "sign-in:ann@example.com", rule));
            second.record(c, "sign-in:ann@example.com", rule);
        });
    }
    EXPECT_EQ(take(first, "sign-in:ann@example.com", rule), 900s);
    EXPECT_EQ(
        other_db->run_sync([&](Connection& c) { return second.blocked(c, "sign-in:ann@example.com", rule); }),
        900s);
}

INSTANTIATE_TEST_SUITE_P(Databases, ThrottleTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& param_info) { return backend_name(param_info.param); });

} // namespace
} // namespace vantle::server::testing
