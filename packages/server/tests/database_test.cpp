// The database layer against a real SQLite file and a real PostgreSQL 15.

#include "database.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace vantle::server::testing {
namespace {

// Runs the same checks of the database layer once on SQLite and once on PostgreSQL. Before each
// test the fixture opens a database with three threads, on a file in a temporary directory or on a
// PostgreSQL set up for that test, so the tests can create tables freely. Most work goes through
// run_sync, which hands a connection to a callback. The members are destroyed in reverse order, so
// the database closes before the PostgreSQL helper and the directory go; keep db declared last.
class DatabaseTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres) {
            if (!postgres_url()) {
                // Skipping in SetUp also skips the test body, which matters because db is still
                // null at this point.
                GTEST_SKIP()
                    << "VANTLE_TEST_PG_URL is not set (scripts/test.sh starts a PostgreSQL and sets it)";
            }
            pg.emplace();
            url = pg->url();
        } else {
            url = "sqlite:" + (dir.path() / "test.db").string();
        }
        db = Database::open(url, {.threads = 3});
    }

    TempDir dir;
    std::optional<FreshPostgres> pg;
    std::string url;
    std::unique_ptr<Database> db;
};

// The first text is for SQLite, the second for PostgreSQL. PostgreSQL's INTEGER has 32 bits and
// its REAL is single precision, so the limits and doubles below need BIGINT and DOUBLE PRECISION
// there.
const Sql kCreateValues{
    "CREATE TABLE vals (id INTEGER PRIMARY KEY, i INTEGER, r REAL, s TEXT, b BLOB, n TEXT)",
    "CREATE TABLE vals (id INTEGER PRIMARY KEY, i BIGINT, r DOUBLE PRECISION, s TEXT, b BYTEA, n TEXT)"};

TEST_P(DatabaseTest, ValuesRoundTrip) {
    struct Case {
        std::int64_t i;
        double r;
        std::string s;
        std::vector<std::uint8_t> b;
    };
    // The rows aim at what a conversion can lose: both ends of the 64-bit range, very large and
    // very small doubles, quotes, text beyond ASCII, and zero bytes inside and at the end of a
    // blob. The last blob spells \x00, which looks like PostgreSQL's hex notation but must come
    // back as four bytes. The text beside it is cut to "nul", so no zero byte is sent as text.
    const Case cases[] = {
        {0, 0.0, "", {}},
        {std::numeric_limits<std::int64_t>::max(), 0.1, "Grüße, 日本 😀", {0, 1, 2, 255, 0}},
        {std::numeric_limits<std::int64_t>::min(),
         -1.5e300,
         "quote ' and \" and \\ and ; DROP TABLE vals",
         {0}},
        {-1, 1e-300, std::string("nul\0inside", 10).substr(0, 3), {'\\', 'x', '0', '0'}},
    };
    db->run_sync([&](Connection& c) {
        c.exec(kCreateValues);
        std::int64_t id = 0;
        for (const auto& k : cases) {
            c.exec("INSERT INTO vals (id, i, r, s, b, n) VALUES ($1, $2, $3, $4, $5, $6)",
                   {++id, k.i, k.r, k.s, Blob{k.b}, nullptr});
        }
        const auto rows = c.query("SELECT id, i, r, s, b, n FROM vals ORDER BY id").rows;
        // Guards the indexing of cases by row number below. Ids count up from 1, so row n holds
        // case n.
        ASSERT_EQ(rows.size(), std::size(cases));
        for (std::size_t n = 0; n < rows.size(); ++n) {
            const auto& row = rows[n];
            EXPECT_EQ(row.int64(1), cases[n].i) << n;
            // Compared exactly, not within a tolerance: a double that passed through too few
            // digits, such as 0.1, would fail.
            EXPECT_EQ(row.real(2), cases[n].r) << n;
            EXPECT_EQ(row.text(3), cases[n].s) << n;
            EXPECT_EQ(row.blob(4).bytes, cases[n].b) << n;
            EXPECT_TRUE(row.is_null(5)) << n;
            EXPECT_EQ(row.opt_text(5), std::nullopt);
            EXPECT_EQ(std::get<std::string>(row.at("s")), cases[n].s);
        }
        // A parameter used twice and out of order; a missing one is an error, not a NULL.
        auto same = c.query_one("SELECT id FROM vals WHERE i = $2 AND id = $1 AND i = $2",
                                {std::int64_t{2}, cases[1].i});
        ASSERT_TRUE(same.has_value());
        EXPECT_EQ(same->int64(0), 2);
        EXPECT_THROW(c.query("SELECT id FROM vals WHERE id = $2", {std::int64_t{1}}), DatabaseError);
        // Ids 3 and 4 are above 2, so two rows change; exec returns that count.
        EXPECT_EQ(c.exec("UPDATE vals SET n = $1 WHERE id > $2", {std::string("x"), std::int64_t{2}}), 2);
    });
}

TEST_P(DatabaseTest, TransactionsRollBackAndConstraintsHaveKinds) {
    db->run_sync([&](Connection& c) {
        c.exec("CREATE TABLE people (email TEXT PRIMARY KEY, name TEXT NOT NULL)");
        c.exec("INSERT INTO people (email, name) VALUES ($1, $2)", {std::string("a@x"), std::string("A")});
        // The exception must come out with its own type after the rollback, not wrapped in a
        // DatabaseError.
        EXPECT_THROW(c.with_transaction([](Connection& tx) {
            tx.exec("INSERT INTO people (email, name) VALUES ($1, $2)",
                    {std::string("b@x"), std::string("B")});
            throw std::runtime_error("changed my mind");
        }),
                     std::runtime_error);
        try {
            c.with_transaction([](Connection& tx) {
                // This update succeeds before the insert fails on the duplicate key. That the name
                // is still "A" below shows that the whole transaction was undone, not just the
                // failing statement.
                tx.exec("UPDATE people SET name = 'changed'");
                tx.exec("INSERT INTO people (email, name) VALUES ($1, $2)",
                        {std::string("a@x"), std::string("A")});
            });
            ADD_FAILURE() << "a duplicate key was accepted";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.kind(), DbErrorKind::Unique);
        }
        // After a failed transaction the connection must be out of it, because the same one is
        // used for the statements that follow.
        EXPECT_FALSE(c.in_transaction());
        const auto rows = c.query("SELECT email, name FROM people").rows;
        ASSERT_EQ(rows.size(), 1U);
        EXPECT_EQ(rows[0].text(1), "A");
        // What the callback returns is passed through, here the one inserted row.
        const auto committed = c.with_transaction([](Connection& tx) {
            return tx.exec("INSERT INTO people (email, name) VALUES ($1, $2)",
                           {std::string("c@x"), std::string("C")});
        });
        EXPECT_EQ(committed, 1);
        EXPECT_EQ(c.query("SELECT email FROM people").rows.size(), 2U);
    });
}

TEST_P(DatabaseTest, MigrationsApplyOnceAndRefuseANewerSchema) {
    const Migration two[] = {
        {1, "CREATE TABLE a (x INTEGER);", "CREATE TABLE a (x INTEGER);"},
        {2, "CREATE TABLE b (y TEXT); INSERT INTO b VALUES ('seed');",
         "CREATE TABLE b (y TEXT); INSERT INTO b VALUES ('seed');"},
    };
    db->migrate(two);
    // Running a step again would fail on CREATE TABLE, so the second call passes only if applied
    // versions are remembered.
    db->migrate(two);
    const Migration three[] = {
        two[0], two[1], {3, "ALTER TABLE a ADD COLUMN z TEXT;", "ALTER TABLE a ADD COLUMN z TEXT;"}};
    // A second process starting at the same moment: both run the same steps, each is applied once.
    auto other = Database::open(url, {.threads = 1});
    std::thread racer([&] { other->migrate(three); });
    db->migrate(three);
    racer.join();
    db->run_sync([&](Connection& c) {
        EXPECT_EQ(c.query("SELECT version FROM schema_version ORDER BY version").rows.size(), 3U);
        // A second run of step 2 would have added another seed row.
        EXPECT_EQ(c.query("SELECT y FROM b").rows.size(), 1U);
        c.exec("INSERT INTO a (x, z) VALUES (1, 'ok')");
    });
    // A server older than its database must not run on it.
    EXPECT_THROW(db->migrate(two), DatabaseError);
}

TEST_P(DatabaseTest, NotificationsReachListenersAfterCommitOnly) {
    // Over PostgreSQL the sender is a second Database, as another server process would be.
    std::unique_ptr<Database> second;
    if (GetParam() == Backend::Postgres) {
        second = Database::open(url, {.threads = 1});
    }
    Database& sender = second ? *second : *db;

    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> got;
    // The listener may be called on another thread, so m guards got. It also captures locals by
    // reference, which is why both listeners are removed before the test ends: db outlives them.
    auto id = db->listen("task_changes", [&](std::string_view payload) {
        const std::lock_guard lock(m);
        got.emplace_back(payload);
        cv.notify_all();
    });
    auto other_channel = db->listen("other", [&](std::string_view) { ADD_FAILURE() << "wrong channel"; });

    // "one" is sent outside a transaction and goes out directly, "rolled back" must vanish with
    // its transaction, and "two" goes out on commit.
    sender.run_sync([](Connection& c) {
        c.notify("task_changes", "one");
        EXPECT_THROW(c.with_transaction([](Connection& tx) {
            tx.notify("task_changes", "rolled back");
            throw std::runtime_error("no");
        }),
                     std::runtime_error);
        c.with_transaction([](Connection& tx) { tx.notify("task_changes", "two"); });
    });
    // A channel name with capitals and a space is refused with an error.
    EXPECT_THROW(sender.notify("Bad Name", "x"), DatabaseError);
    {
        std::unique_lock lock(m);
        // The predicate covers payloads that arrived before the wait began. The ten seconds are
        // only an upper limit for a slow delivery.
        EXPECT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return got.size() >= 2; }));
        EXPECT_EQ(got, (std::vector<std::string>{"one", "two"}));
    }
    db->unlisten(id);
    db->unlisten(other_channel);
    sender.notify("task_changes", "after unlisten");
    // Nothing signals that a message did not arrive, so the test waits a short while to give a
    // stray delivery time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::lock_guard lock(m);
    EXPECT_EQ(got.size(), 2U);
}

TEST_P(DatabaseTest, RunMovesWorkOffTheIoThreadAndBack) {
    boost::asio::io_context ioc;
    std::thread::id io_thread;
    std::thread::id work_thread;
    std::thread::id resumed_on;
    // The coroutine does not start until ioc.run() below, so the captured thread ids are set by
    // then.
    auto future = boost::asio::co_spawn(
        ioc,
        [&]() -> boost::asio::awaitable<std::int64_t> {
            io_thread = std::this_thread::get_id();
            auto n = co_await db->run([&](Connection& c) {
                work_thread = std::this_thread::get_id();
                return c.query_one("SELECT 40 + 2")->int64(0);
            });
            resumed_on = std::this_thread::get_id();
            // An exception inside the work reaches the awaiting handler.
            bool threw = false;
            try {
                co_await db->run([](Connection& c) { c.query("SELECT * FROM no_such_table"); });
            } catch (const DatabaseError&) {
                threw = true;
            }
            // The result is 42 only if the failing query also threw, so one check on the future
            // covers both.
            co_return threw ? n : -1;
        },
        boost::asio::use_future);
    // The test's own thread serves as the io thread. The future is read only after run returns,
    // since waiting on it earlier would block the thread that has to finish the coroutine.
    ioc.run();
    EXPECT_EQ(future.get(), 42);
    EXPECT_NE(work_thread, io_thread);
    EXPECT_EQ(resumed_on, io_thread);
}

// Names each run after its backend in place of a bare index, so a failure shows which database it
// was.
INSTANTIATE_TEST_SUITE_P(Backends, DatabaseTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& param_info) { return backend_name(param_info.param); });

} // namespace
} // namespace vantle::server::testing
