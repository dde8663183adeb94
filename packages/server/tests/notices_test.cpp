// The reminder sweep and the end-of-day check-in, in this process over a real SQLite file and a real
// PostgreSQL, with the clock in the test's hands: what fires, when, and that it fires once.

#include "database.hpp"
#include "moments.hpp"
#include "notify/day_end.hpp"
#include "notify/scheduler.hpp"
#include "schema.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace vantle::server::testing {
namespace {

// 2026-03-10T12:00:00.000Z, a Tuesday; New York is on daylight time (UTC-4) since 8 March.
constexpr std::int64_t kNoon = 1'773'144'000'000;
constexpr std::int64_t kMinute = 60'000;
constexpr std::int64_t kHour = 60 * kMinute;

class NoticesTest : public ::testing::TestWithParam<Backend> {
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
            url = "sqlite:" + (dir.path() / "notices.db").string();
        }
        db = Database::open(url, {.threads = 2});
        db->migrate(schema_migrations());
        db->run_sync([](Connection& c) {
            for (const char* id : {"ann", "bob"}) {
                c.exec("INSERT INTO users (id, email, name, password_hash, email_verified, created_at, "
                       "updated_at) VALUES ($1, $2, $1, 'x', 1, 0, 0)",
                       {std::string(id), std::string(id) + "@example.com"});
                c.exec("INSERT INTO projects (id, owner_id, name, color, is_inbox) VALUES ($1, $2, 'Inbox', "
                       "'#9aa3a8', 1)",
                       {std::string("inbox-") + id, std::string(id)});
            }
        });
        scheduler = make_scheduler(*db);
    }

    std::unique_ptr<NoticeScheduler> make_scheduler(Database& on) {
        return std::make_unique<NoticeScheduler>(
            on,
            SchedulerOptions{.poll = std::chrono::milliseconds(1000), .clock = [this] { return now.load(); }},
            [this](const NewNotification& n) {
                std::lock_guard lock(mutex);
                handed.push_back(n);
            },
            [this](MailMessage m) {
                std::lock_guard lock(mutex);
                mails.push_back(std::move(m));
            });
    }

    void add_task(const std::string& id, const std::string& owner, const std::string& title,
                  std::optional<std::int64_t> remind_at, std::optional<std::string> due = std::nullopt) {
        db->run_sync([&](Connection& c) {
            c.exec("INSERT INTO tasks (id, owner_id, project_id, title, due_date, remind_at, created_at, "
                   "updated_at) VALUES ($1, $2, $3, $4, $5, $6, 'x', 'x')",
                   {id, owner, "inbox-" + owner, title, due ? Value(*due) : Value(nullptr),
                    remind_at ? Value(format_moment(*remind_at)) : Value(nullptr)});
        });
    }

    void exec(const std::string& sql, std::initializer_list<Value> params = {}) {
        db->run_sync([&](Connection& c) { c.exec(Sql(sql), params); });
    }

    // Rows of the notifications table: kind and task id, oldest first.
    std::vector<std::pair<std::string, std::string>> stored(const std::string& owner) {
        std::vector<std::pair<std::string, std::string>> out;
        db->run_sync([&](Connection& c) {
            for (const auto& r :
                 c.query("SELECT kind, task_id FROM notifications WHERE owner_id = $1 ORDER BY id", {owner})
                     .rows) {
                out.emplace_back(r.text(0), r.is_null(1) ? "" : r.text(1));
            }
        });
        return out;
    }

    std::vector<NewNotification> take() {
        std::lock_guard lock(mutex);
        return std::exchange(handed, {});
    }

    void set_day_end(const std::string& owner, const nlohmann::json& day_end) {
        exec("DELETE FROM user_settings WHERE user_id = $1", {owner});
        exec("INSERT INTO user_settings (user_id, settings, updated_at) VALUES ($1, $2, 0)",
             {owner, nlohmann::json{{"theme", "dark"}, {"dayEnd", day_end}}.dump()});
    }

    TempDir dir;
    std::optional<FreshPostgres> pg;
    std::string url;
    std::unique_ptr<Database> db;
    std::atomic<std::int64_t> now{kNoon};
    std::mutex mutex;
    std::vector<NewNotification> handed;
    std::vector<MailMessage> mails;
    std::unique_ptr<NoticeScheduler> scheduler;
};

TEST_P(NoticesTest, AReminderFiresOnceWhenItsTimeHasComeAndAgainWhenItMoves) {
    add_task("t1", "ann", "Call the bank", kNoon + 5 * kMinute);
    scheduler->sweep();
    EXPECT_TRUE(take().empty()) << "not yet";

    now = kNoon + 5 * kMinute;
    scheduler->sweep();
    auto fired = take();
    ASSERT_EQ(fired.size(), 1U);
    EXPECT_EQ(fired[0].owner_id, "ann");
    EXPECT_EQ(fired[0].kind, "reminder");
    EXPECT_EQ(fired[0].task_id, "t1");
    EXPECT_EQ(fired[0].task_title, "Call the bank");
    EXPECT_GT(fired[0].id, 0);
    EXPECT_EQ(notification_title(fired[0]), "Reminder");
    EXPECT_EQ(notification_body(fired[0]), "Call the bank");

    now = kNoon + 6 * kMinute;
    scheduler->sweep();
    EXPECT_TRUE(take().empty()) << "fired once";

    // A later time arms it again.
    exec("UPDATE tasks SET remind_at = $1 WHERE id = 't1'", {format_moment(kNoon + 30 * kMinute)});
    scheduler->sweep();
    EXPECT_TRUE(take().empty());
    now = kNoon + 31 * kMinute;
    scheduler->sweep();
    EXPECT_EQ(take().size(), 1U);
    EXPECT_EQ(stored("ann"),
              (std::vector<std::pair<std::string, std::string>>{{"reminder", "t1"}, {"reminder", "t1"}}));
    EXPECT_TRUE(stored("bob").empty());
}

TEST_P(NoticesTest, CompletedDeletedAndLongMissedRemindersStaySilent) {
    add_task("done", "ann", "Done already", kNoon - kMinute);
    exec("UPDATE tasks SET completed_at = 'x' WHERE id = 'done'");
    add_task("gone", "ann", "Deleted", kNoon + kMinute);
    add_task("late", "ann", "Passed 25 hours ago", kNoon - 25 * kHour);
    add_task("recent", "bob", "Passed 10 minutes ago", kNoon - 10 * kMinute);
    add_task("none", "bob", "No reminder", std::nullopt);
    exec("DELETE FROM tasks WHERE id = 'gone'");
    now = kNoon + 2 * kMinute;
    scheduler->sweep();
    auto fired = take();
    ASSERT_EQ(fired.size(), 1U) << "only the one missed by less than a day";
    EXPECT_EQ(fired[0].task_id, "recent");
    EXPECT_TRUE(stored("ann").empty());
}

TEST_P(NoticesTest, ConcurrentSweepsOverSeparateConnectionsFireEachReminderOnce) {
    for (int i = 0; i < 40; ++i) {
        add_task("t" + std::to_string(i), i % 2 == 0 ? "ann" : "bob", "Task " + std::to_string(i),
                 kNoon - i * kMinute);
    }
    // A second pool on the same database stands for a second server process.
    auto other_db = Database::open(url, {.threads = 2});
    auto other = make_scheduler(*other_db);
    std::thread a([&] { scheduler->sweep(); });
    std::thread b([&] { other->sweep(); });
    a.join();
    b.join();
    EXPECT_EQ(take().size(), 40U);
    const auto ann = stored("ann");
    const auto bob = stored("bob");
    EXPECT_EQ(ann.size() + bob.size(), 40U);
    std::set<std::string> tasks;
    for (const auto& [kind, task] : ann) {
        tasks.insert(task);
    }
    for (const auto& [kind, task] : bob) {
        tasks.insert(task);
    }
    EXPECT_EQ(tasks.size(), 40U) << "no task twice";
    other_db->close();
}

TEST_P(NoticesTest, TheEndOfDayCheckInComesOncePerLocalDayWithTheOpenTasks) {
    // 18:00 in New York is 22:00 UTC on 10 March.
    set_day_end("ann",
                {{"on", true}, {"at", "18:00"}, {"tz", "America/New_York"}, {"push", true}, {"email", true}});
    add_task("a", "ann", "Pay rent", std::nullopt, "2026-03-10");
    add_task("b", "ann", "Overdue letter", std::nullopt, "2026-03-09");
    add_task("c", "ann", "Tomorrow's", std::nullopt, "2026-03-11");
    add_task("d", "ann", "Undated", std::nullopt);
    add_task("e", "ann", "Done today", std::nullopt, "2026-03-10");
    exec("UPDATE tasks SET completed_at = 'x' WHERE id = 'e'");

    now = kNoon + 9 * kHour + 59 * kMinute; // 17:59 local
    scheduler->sweep();
    EXPECT_TRUE(take().empty());

    now = kNoon + 10 * kHour; // 18:00 local
    scheduler->sweep();
    auto fired = take();
    ASSERT_EQ(fired.size(), 1U);
    EXPECT_EQ(fired[0].kind, "day_end");
    EXPECT_EQ(fired[0].data["open"], 2);
    EXPECT_EQ(fired[0].data["titles"], (nlohmann::json{"Overdue letter", "Pay rent"}));
    EXPECT_EQ(notification_title(fired[0]), "2 tasks still open today");
    ASSERT_EQ(mails.size(), 1U);
    EXPECT_EQ(mails[0].to, "ann@example.com");
    EXPECT_EQ(mails[0].subject, "2 tasks still open today");
    EXPECT_NE(mails[0].body.find("- Pay rent"), std::string::npos);

    now = kNoon + 11 * kHour; // 19:00, the same local day
    scheduler->sweep();
    EXPECT_TRUE(take().empty()) << "once a day";

    // 18:30 local the next day (UTC has passed midnight well before).
    now = kNoon + 34 * kHour + 30 * kMinute;
    scheduler->sweep();
    fired = take();
    ASSERT_EQ(fired.size(), 1U);
    EXPECT_EQ(fired[0].data["open"], 3) << "yesterday's two and today's";
    EXPECT_EQ(stored("ann").size(), 2U);
}

TEST_P(NoticesTest, TheCheckInFollowsItsSettings) {
    struct Case {
        const char* what;
        nlohmann::json day_end;
        std::int64_t at;
        bool notice;
        bool mail;
    };
    const std::vector<Case> cases = {
        {"off", {{"on", false}, {"at", "12:00"}, {"tz", "UTC"}}, kNoon, false, false},
        {"e-mail only", {{"on", true}, {"at", "12:00"}, {"tz", "UTC"}, {"push", false}}, kNoon, false, true},
        {"notice only", {{"on", true}, {"at", "12:00"}, {"tz", "UTC"}, {"email", false}}, kNoon, true, false},
        {"more than two hours late", {{"on", true}, {"at", "09:59"}, {"tz", "UTC"}}, kNoon, false, false},
        {"another zone: 21:00 in Tokyo",
         {{"on", true}, {"at", "21:00"}, {"tz", "Asia/Tokyo"}},
         kNoon,
         true,
         true},
        {"unknown zone reads as UTC",
         {{"on", true}, {"at", "11:30"}, {"tz", "Mars/Olympus"}},
         kNoon,
         true,
         true},
        {"default time 18:00", {{"on", true}, {"tz", "UTC"}}, kNoon + 6 * kHour, true, true},
    };
    add_task("a", "ann", "Pay rent", std::nullopt, "2026-03-10");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        exec("DELETE FROM day_end_sent");
        set_day_end("ann", c.day_end);
        mails.clear();
        now = c.at;
        scheduler->sweep();
        EXPECT_EQ(take().size(), c.notice ? 1U : 0U);
        EXPECT_EQ(mails.size(), c.mail ? 1U : 0U);
    }
}

TEST_P(NoticesTest, NothingOpenSaysNothingAndAnUnconfirmedAddressGetsNoMail) {
    set_day_end("ann", {{"on", true}, {"at", "12:00"}, {"tz", "UTC"}});
    set_day_end("bob", {{"on", true}, {"at", "12:00"}, {"tz", "UTC"}});
    exec("UPDATE users SET email_verified = 0 WHERE id = 'bob'");
    add_task("b", "bob", "Bob's task", std::nullopt, "2026-03-10");
    scheduler->sweep();
    auto fired = take();
    ASSERT_EQ(fired.size(), 1U) << "Ann has nothing open";
    EXPECT_EQ(fired[0].owner_id, "bob");
    EXPECT_TRUE(mails.empty());
    // Ann's day was looked at: a task added later that day does not bring a check-in.
    add_task("a", "ann", "Late addition", std::nullopt, "2026-03-10");
    now = kNoon + 30 * kMinute;
    scheduler->sweep();
    EXPECT_TRUE(take().empty());
}

TEST_P(NoticesTest, TheThreadSweepsAtOnceAndStopsPromptly) {
    add_task("t", "ann", "Now", kNoon);
    scheduler->start();
    for (int i = 0; i < 100 && take().empty() && stored("ann").empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    scheduler->stop();
    EXPECT_EQ(stored("ann").size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Backends, NoticesTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& param_info) { return backend_name(param_info.param); });

TEST(DayEndSettings, LocalMomentsFollowTheZoneAndItsDaylightSaving) {
    EXPECT_EQ(local_moment(kNoon, "America/New_York").day, "2026-03-10");
    EXPECT_EQ(local_moment(kNoon, "America/New_York").minutes, 8 * 60);
    // A week earlier New York was on standard time (UTC-5).
    EXPECT_EQ(local_moment(kNoon - 7 * 24 * kHour, "America/New_York").minutes, 7 * 60);
    EXPECT_EQ(local_moment(kNoon + 13 * kHour, "Asia/Tokyo").day, "2026-03-11");
    EXPECT_FALSE(read_day_end(nlohmann::json::parse(R"({"dayEnd":{"on":"yes"}})")));
    EXPECT_FALSE(read_day_end(nlohmann::json::parse(R"({"theme":"dark"})")));
    auto s = read_day_end(nlohmann::json::parse(R"({"dayEnd":{"on":true,"at":"25:00","tz":7}})"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->at_minutes, 18 * 60) << "an unreadable time takes the default";
    EXPECT_EQ(s->zone, "UTC");
}

} // namespace
} // namespace vantle::server::testing
