#include "../src/throttle.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace vantle::server {
namespace {

using namespace std::chrono_literals;

struct FakeTime {
    std::chrono::system_clock::time_point now{std::chrono::sys_days{std::chrono::year{2026} / 3 / 1}};
    Throttle::Clock clock() {
        return [this] { return now; };
    }
};

TEST(Throttle, AllowsTheLimitThenGivesTheWaitUntilTheOldestEventLeavesTheWindow) {
    FakeTime time;
    Throttle throttle(time.clock());
    const ThrottleRule rule{3, 60s};
    EXPECT_FALSE(throttle.take("a", rule));
    time.now += 10s;
    EXPECT_FALSE(throttle.take("a", rule));
    time.now += 10s;
    EXPECT_FALSE(throttle.take("a", rule));
    // Three events at 0, 10 and 20 s: the fourth must wait for the first to be 60 s old.
    EXPECT_EQ(throttle.take("a", rule), 40s);
    EXPECT_EQ(throttle.blocked("a", rule), 40s);
    time.now += 39s + 500ms;
    EXPECT_EQ(throttle.blocked("a", rule), 1s); // rounded up, never 0
    time.now += 500ms;
    EXPECT_FALSE(throttle.take("a", rule));
    // Now at 60 s: events at 10, 20 and 60; the next frees at 70.
    EXPECT_EQ(throttle.blocked("a", rule), 10s);
}

TEST(Throttle, KeysAreIndependentAndClearForgetsOne) {
    FakeTime time;
    Throttle throttle(time.clock());
    const ThrottleRule rule{1, 300s};
    EXPECT_FALSE(throttle.take("account:ann", rule));
    EXPECT_TRUE(throttle.take("account:ann", rule));
    EXPECT_FALSE(throttle.take("account:bob", rule));
    throttle.clear("account:ann");
    EXPECT_FALSE(throttle.take("account:ann", rule));
}

TEST(Throttle, RecordCountsWithoutAskingAndBlockedRecordsNothing) {
    FakeTime time;
    Throttle throttle(time.clock());
    const ThrottleRule rule{2, 60s};
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(throttle.blocked("k", rule));
    }
    throttle.record("k", rule);
    throttle.record("k", rule);
    EXPECT_EQ(throttle.blocked("k", rule), 60s);
}

TEST(Throttle, ConcurrentTakersGetExactlyTheLimit) {
    FakeTime time;
    Throttle throttle(time.clock());
    const ThrottleRule rule{100, 3600s};
    std::atomic<int> allowed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                if (!throttle.take("shared", rule)) {
                    ++allowed;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(allowed.load(), 100);
}

} // namespace
} // namespace vantle::server
