// The pieces of the live stream that need no server: framing, cursors, the replay gate, the mailboxes.

#include "events/history.hpp"
#include "events/hub.hpp"
#include "events/sse.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace vantle::server;
using namespace vantle::server::events;

TEST(Sse, FramesEndInABlankLineAndSplitDataLines) {
    struct Case {
        std::string got, want;
    };
    const Case cases[] = {
        {sse::named("ready", R"({"poll":0,"cursor":7})"),
         "event: ready\ndata: {\"poll\":0,\"cursor\":7}\n\n"},
        {sse::message(42, "{}"), "id: 42\ndata: {}\n\n"},
        {sse::comment("ping"), ": ping\n\n"},
        // A line break inside the data must not end the event early or start a field of its own.
        {sse::message(1, "a\nid: 9"), "id: 1\ndata: a\ndata: id: 9\n\n"},
        {sse::message(1, "a\r\nb\rc"), "id: 1\ndata: a\ndata: b\ndata: c\n\n"},
        {sse::named("expired", ""), "event: expired\ndata: \n\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.got, c.want);
    }
}

TEST(History, ResumeReplaysOnlyWhatIsStillHeld) {
    struct Case {
        Cursor since;
        HistoryBounds bounds;
        Resume want;
    };
    const Case cases[] = {
        {10, {5, 20}, Resume::Replay},  // inside the window
        {5, {5, 20}, Resume::Replay},   // saw the last pruned event: nothing after it is gone
        {20, {5, 20}, Resume::Replay},  // up to date
        {4, {5, 20}, Resume::Expired},  // event 5 was pruned and never seen
        {21, {5, 20}, Resume::Expired}, // a cursor this database never handed out
        {0, {0, 0}, Resume::Replay},    // nothing happened yet
        {3, {0, 0}, Resume::Expired},   // the database was replaced
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_resume(c.since, c.bounds), c.want)
            << c.since << " in (" << c.bounds.floor << ", " << c.bounds.latest << "]";
    }
}

TEST(History, CursorsAreDecimalDigitsThatFit) {
    EXPECT_EQ(parse_cursor("0"), 0);
    EXPECT_EQ(parse_cursor("42"), 42);
    EXPECT_EQ(parse_cursor("9223372036854775807"), INT64_MAX);
    for (std::string_view bad :
         {"", "-1", "+1", "1a", " 1", "1 ", "0x10", "9223372036854775808", "99999999999999999999", "1.5"}) {
        EXPECT_EQ(parse_cursor(bad), std::nullopt) << bad;
    }
}

TEST(History, EventJsonKeepsWireOrderAndLeavesOutWhatIsUnknown) {
    ChangeEvent full;
    full.origin = "inst-1";
    full.actor_id = "u1";
    full.task_id = "t1";
    full.project_id = "p1";
    EXPECT_EQ(event_json(full),
              R"({"type":"changed","origin":"inst-1","actorId":"u1","taskId":"t1","projectId":"p1"})");
    ChangeEvent bare;
    bare.type = "settings";
    EXPECT_EQ(event_json(bare), R"({"type":"settings"})");
    // The origin is header text from the caller; bytes that are not UTF-8 must not throw.
    ChangeEvent odd;
    odd.origin = "a\xff\xfe";
    auto parsed = nlohmann::json::parse(event_json(odd));
    EXPECT_EQ(parsed["type"], "changed");
    EXPECT_TRUE(parsed.contains("origin"));
}

TEST(History, ReplayGateDropsLiveEventsTheReplayCovered) {
    ReplayGate gate;
    EXPECT_TRUE(gate.admits(1));
    gate.replayed(7);
    gate.replayed(5); // out of order: the highest counts
    EXPECT_FALSE(gate.admits(6));
    EXPECT_FALSE(gate.admits(7));
    EXPECT_TRUE(gate.admits(8));
}

namespace {

std::shared_ptr<const std::string> body(std::string text) {
    return std::make_shared<const std::string>(std::move(text));
}

} // namespace

TEST(Hub, DeliversToTheUsersStreamsOnlyAndWakesEachOnce) {
    EventHub hub;
    int woken_a1 = 0, woken_a2 = 0, woken_b = 0;
    auto a1 = hub.subscribe("a", [&] { ++woken_a1; });
    auto a2 = hub.subscribe("a", [&] { ++woken_a2; });
    auto b = hub.subscribe("b", [&] { ++woken_b; });
    EXPECT_EQ(hub.stream_count(), 3u);
    hub.deliver("a", 3, body("x"));
    hub.deliver("c", 4, body("nobody"));
    EXPECT_EQ(woken_a1, 1);
    EXPECT_EQ(woken_a2, 1);
    EXPECT_EQ(woken_b, 0);
    for (auto* sub : {a1.get(), a2.get()}) {
        auto got = sub->mailbox().take();
        ASSERT_EQ(got.deliveries.size(), 1u);
        EXPECT_EQ(got.deliveries[0].cursor, 3);
        EXPECT_EQ(*got.deliveries[0].body, "x");
        EXPECT_TRUE(sub->mailbox().take().deliveries.empty()) << "taken twice";
    }
    EXPECT_TRUE(b->mailbox().take().deliveries.empty());

    b.reset();
    EXPECT_FALSE(hub.has_streams("b"));
    EXPECT_TRUE(hub.has_streams("a"));
    EXPECT_EQ(hub.stream_count(), 2u);
    a1.reset();
    a2.reset();
    EXPECT_FALSE(hub.has_streams("a"));
    EXPECT_EQ(hub.stream_count(), 0u);
}

TEST(Hub, DeliveriesFromAnotherThreadArriveInOrder) {
    EventHub hub;
    std::atomic<int> woken = 0;
    auto sub = hub.subscribe("a", [&] { ++woken; });
    std::thread pusher([&] {
        for (Cursor c = 1; c <= 500; ++c) {
            hub.deliver("a", c, body("e"));
        }
    });
    std::vector<Cursor> seen;
    while (seen.size() < 500) {
        for (auto& d : sub->mailbox().take().deliveries) {
            seen.push_back(d.cursor);
        }
    }
    pusher.join();
    EXPECT_TRUE(std::ranges::is_sorted(seen));
    EXPECT_EQ(seen.back(), 500);
    EXPECT_EQ(woken.load(), 500);
}

TEST(Hub, AStreamThatFallsBehindIsToldInsteadOfSilentlyDropped) {
    EventHub hub(2);
    auto sub = hub.subscribe("a", [] {});
    for (Cursor c = 1; c <= 3; ++c) {
        hub.deliver("a", c, body("e"));
    }
    auto got = sub->mailbox().take();
    EXPECT_TRUE(got.overflowed);
    // The mark is reported once; later events flow again.
    hub.deliver("a", 4, body("e"));
    auto next = sub->mailbox().take();
    EXPECT_FALSE(next.overflowed);
    ASSERT_EQ(next.deliveries.size(), 1u);
    EXPECT_EQ(next.deliveries[0].cursor, 4);
}
