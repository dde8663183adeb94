// Kills a writer with SIGKILL at random moments and checks that the store and the cache files survive:
// the database passes its integrity check and holds every write that was acknowledged, and a cache file
// holds either the old or the new content, never a torn one. VANTLE_CRASH_ROUNDS sets the number of kills.

#include "test_support.hpp"

#include "vantle/core/cache.hpp"
#include "vantle/core/operations.hpp"

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>

using vantle::test::TempDir;
using Json = nlohmann::ordered_json;
namespace core = vantle::core;

namespace {

int rounds() {
    const char* env = std::getenv("VANTLE_CRASH_ROUNDS");
    return env ? std::max(1, std::atoi(env)) : 25;
}

class NoHost final : public core::AppHost {
public:
    void quit_app() override {}
    core::TrayIcon* tray_by_id(std::string_view) override { return nullptr; }
};

// The child: adds and renames tasks forever, acknowledging each completed write on the pipe.
[[noreturn]] void store_writer(const core::Paths& paths, int ack_fd, unsigned seed) {
    auto store = core::open_store(paths);
    if (!store) {
        _exit(3);
    }
    core::DueCountOverride due;
    NoHost host;
    core::CommandContext ctx{**store, due, paths, host};
    std::mt19937 rng(seed);
    std::vector<std::string> ids;
    for (int n = 0;; ++n) {
        std::string line;
        if (ids.empty() || rng() % 3 != 0) {
            Json args = {{"input", {{"title", "v0"}, {"labels", {"crash"}}, {"dueDate", "2025-01-01"}}}};
            auto r = core::dispatch(ctx, "add_task", args.dump());
            if (!r) {
                _exit(4);
            }
            std::string id = Json::parse(*r)["id"];
            ids.push_back(id);
            line = "add " + id + "\n";
        } else {
            const std::string& id = ids[rng() % ids.size()];
            std::string title = "v" + std::to_string(n);
            Json args = {{"id", id}, {"patch", {{"title", title}}}};
            if (!core::dispatch(ctx, "update_task", args.dump())) {
                _exit(5);
            }
            line = "upd " + id + " " + std::to_string(n) + "\n";
        }
        if (write(ack_fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            _exit(6);
        }
    }
}

// Runs `child` in a forked process, kills it after a random delay, and answers everything it acknowledged.
template <typename Child> std::string run_and_kill(std::mt19937& rng, Child child) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        child(fds[1]);
    }
    close(fds[1]);
    std::this_thread::sleep_for(std::chrono::milliseconds(20 + rng() % 150));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself with status " << WEXITSTATUS(status);
    std::string acked;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        acked.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    return acked;
}

} // namespace

TEST(CrashSafety, AcknowledgedStoreWritesSurviveSigkill) {
    TempDir dir;
    core::Paths paths{dir.path()};
    std::mt19937 rng(20261215);
    std::set<std::string> expected; // every task whose add was acknowledged, over all rounds
    // The file exists before the first kill, so every round can check it.
    ASSERT_TRUE(core::open_store(paths));
    int total_acks = 0;
    for (int round = 0; round < rounds(); ++round) {
        std::string acked =
            run_and_kill(rng, [&](int fd) { store_writer(paths, fd, static_cast<unsigned>(round)); });
        std::istringstream lines(acked);
        std::string kind, id;
        std::string rest;
        while (lines >> kind >> id && std::getline(lines, rest)) {
            ++total_acks;
            if (kind == "add") {
                expected.insert(id);
            }
        }

        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(paths.store_file().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") << "round " << round;
        sqlite3_finalize(st);
        sqlite3_close(db);

        auto store = core::open_store(paths);
        ASSERT_TRUE(store) << store.error().message();
        auto tasks = core::list_tasks(**store);
        ASSERT_TRUE(tasks);
        std::set<std::string> seen;
        for (const auto& t : *tasks) {
            seen.insert(t.id);
        }
        for (const auto& task_id : expected) {
            ASSERT_TRUE(seen.contains(task_id))
                << "acknowledged task " << task_id << " is gone after round " << round;
        }
    }
    RecordProperty("acknowledged_writes", total_acks);
    std::printf("crash test: %d kills, %d acknowledged writes, %zu tasks all present\n", rounds(), total_acks,
                expected.size());
}

TEST(CrashSafety, AcknowledgedRenamesSurviveSigkill) {
    // One round per writer so title versions are comparable: the store must show the last acknowledged
    // title of each task, or a later one that was written but not yet acknowledged.
    std::mt19937 rng(7);
    for (int round = 0; round < std::max(1, rounds() / 5); ++round) {
        TempDir dir;
        core::Paths paths{dir.path()};
        std::string acked =
            run_and_kill(rng, [&](int fd) { store_writer(paths, fd, 99u + static_cast<unsigned>(round)); });
        std::map<std::string, int> last;
        std::istringstream lines(acked);
        std::string kind, id;
        while (lines >> kind >> id) {
            int version = 0;
            if (kind == "upd") {
                lines >> version;
            }
            last[id] = std::max(last[id], version);
        }
        auto store = core::open_store(paths);
        ASSERT_TRUE(store);
        auto tasks = core::list_tasks(**store);
        ASSERT_TRUE(tasks);
        std::map<std::string, int> seen;
        for (const auto& t : *tasks) {
            seen[t.id] = std::stoi(t.title.substr(1));
        }
        for (const auto& [task_id, version] : last) {
            ASSERT_TRUE(seen.contains(task_id));
            EXPECT_GE(seen[task_id], version) << "an acknowledged rename of " << task_id << " was lost";
        }
    }
}

TEST(CrashSafety, CacheFileIsOldOrNewNeverTorn) {
    TempDir dir;
    auto cache_dir = dir.path() / "cache";
    std::mt19937 rng(11);
    // Each version is a header and a body of one repeated letter; a torn file mixes or truncates them.
    auto content = [](int version) {
        char letter = static_cast<char>('a' + version % 26);
        return "v" + std::to_string(version) + ":" + std::string(200'000 + version % 7 * 10'000, letter);
    };
    int last_acked = -1;
    for (int round = 0; round < rounds(); ++round) {
        int start = last_acked + 1;
        std::string acked = run_and_kill(rng, [&](int fd) {
            for (int v = start;; ++v) {
                if (!core::write_cache(cache_dir, "account-crash", content(v))) {
                    _exit(7);
                }
                std::string line = std::to_string(v) + "\n";
                if (write(fd, line.data(), line.size()) < 0) {
                    _exit(8);
                }
            }
        });
        std::istringstream lines(acked);
        int v;
        while (lines >> v) {
            last_acked = std::max(last_acked, v);
        }
        auto read = core::read_cache(cache_dir, "account-crash");
        ASSERT_TRUE(read);
        if (!*read) {
            // A kill before the first write finished leaves no file, which is right while nothing was
            // acknowledged.
            ASSERT_LT(last_acked, 0) << "the cache must exist after an acknowledged write";
            continue;
        }
        const std::string& text = **read;
        auto colon = text.find(':');
        ASSERT_NE(colon, std::string::npos);
        int version = std::stoi(text.substr(1, colon - 1));
        EXPECT_EQ(text, content(version)) << "torn cache file in round " << round;
        EXPECT_GE(version, last_acked) << "an acknowledged cache write was lost";
        last_acked = std::max(last_acked, version);
    }
}
