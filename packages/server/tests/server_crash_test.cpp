// Kills the real server with SIGKILL while a client sends acknowledged writes (POST /v1/tasks), restarts
// it on the same SQLite file, and checks that the file passes its integrity check and holds every task
// whose creation was answered. VANTLE_SERVER_CRASH_ROUNDS sets the number of kills (seeded, short for CI).

#include "event_support.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <random>
#include <set>
#include <thread>

namespace vantle::server::testing {
namespace {

// An unset variable gives 4 rounds. A value that atoi reads as 0 or less, such as "0" or "abc", is
// raised to 1, so at least one kill takes place.
int rounds() {
    const char* env = std::getenv("VANTLE_SERVER_CRASH_ROUNDS");
    return env ? std::max(1, std::atoi(env)) : 4;
}

std::string integrity(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    // A failed sqlite3_open_v2 can still hand back a handle, so the error path closes it too.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "cannot open";
    }
    std::string result;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "";
            return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
}

std::set<std::string> task_ids(std::uint16_t port, const StreamAccount& who) {
    const auto r =
        http_request(port, "GET", "/v1/tasks", {}, {{"Authorization", "Bearer " + who.access_token}});
    EXPECT_EQ(r.status, 200) << r.body;
    std::set<std::string> ids;
    // With exceptions off, a body that is not JSON parses to a discarded value, fails is_array and
    // gives an empty set. The caller then reports missing tasks instead of ending on a parse
    // error.
    const auto list = nlohmann::json::parse(r.body, nullptr, false);
    if (list.is_array()) {
        for (const auto& t : list) {
            ids.insert(t["id"].get<std::string>());
        }
    }
    return ids;
}

TEST(ServerCrash, AcknowledgedWritesSurviveSigkill) {
    TempDir dir;
    const auto file = dir.path() / "server.db";
    const std::vector<std::string> args = {"--db", "sqlite:" + file.string()};
    // The fixed seed gives the same series of delays before the kills in each run.
    std::mt19937 rng(20261215);
    std::set<std::string> acked;
    StreamAccount account;
    int writes = 0;
    for (int round = 0; round < rounds(); ++round) {
        // ServerProcess puts its own --db before these arguments. The test needs the later one to
        // count, because each ServerProcess has a new temporary folder while this file outlives
        // them all.
        ServerProcess server(Backend::Sqlite, args);
        if (round == 0) {
            account = sign_up(server.port(), "crash@example.test");
        } else {
            // Everything answered before the last kill is there after the restart.
            const auto present = task_ids(server.port(), account);
            for (const auto& id : acked) {
                // The writer thread does not exist yet, so leaving the test here leaves no thread
                // to join.
                ASSERT_TRUE(present.contains(id))
                    << "acknowledged task " << id << " lost before round " << round;
            }
        }
        std::atomic<bool> stop = false;
        std::thread writer([&] {
            for (int n = 0; !stop; ++n) {
                try {
                    const nlohmann::json body = {
                        {"title", "crash " + std::to_string(round) + "." + std::to_string(n)}};
                    const auto r = http_request(server.port(), "POST", "/v1/tasks", body.dump(),
                                                {{"Content-Type", "application/json"},
                                                 {"Authorization", "Bearer " + account.access_token}});
                    if (r.status != 201 && r.status != 200) {
                        return; // the server is gone mid-answer: this write was not acknowledged
                    }
                    // An id enters the set only after its answer was read whole. A task stored but
                    // never answered may therefore be present without being in acked, which is why
                    // the checks look in one direction only.
                    acked.insert(nlohmann::json::parse(r.body)["id"].get<std::string>());
                    ++writes;
                } catch (const std::exception&) {
                    return; // refused or cut: not acknowledged
                }
            }
        });
        // The delay is 100 to 499 ms, so the kills land at different points in the stream of
        // writes.
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + rng() % 400));
        ::kill(server.pid(), SIGKILL);
        stop = true;
        // acked and writes have no lock. The join is what lets this thread read them, and lets the
        // next round's writer use them.
        writer.join();
        EXPECT_EQ(integrity(file), "ok") << "round " << round;
    }
    // Each round checks the kill before it, so the last kill needs one more start: 4 rounds mean 5
    // servers.
    ServerProcess last(Backend::Sqlite, args);
    const auto present = task_ids(last.port(), account);
    for (const auto& id : acked) {
        EXPECT_TRUE(present.contains(id)) << "acknowledged task " << id << " lost";
    }
    EXPECT_GT(writes, 0) << "no write was acknowledged: the test proved nothing";
    EXPECT_EQ(last.stop(), 0) << last.log();
    std::printf("server crash test: %d kills, %d acknowledged writes, all present\n", rounds(), writes);
}

} // namespace
} // namespace vantle::server::testing
