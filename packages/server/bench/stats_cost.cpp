// The cost of GET /v1/stats against the cost of its own query: 100,000 tasks stored over ten
// people, one of whom has 10,000; the record over 90 days for that one, counted in process
// without HTTP. Usage: vantle-stats-cost [DB_URL] [RUNS] (default: a new SQLite file)
// Prints the median of the query alone, of the whole answer, and their ratio.

#include "data/project_repository.hpp"
#include "data/stats.hpp"
#include "database.hpp"
#include "moments.hpp"
#include "schema.hpp"

#include <vantle/rules/calendar.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

using namespace vantle::server;

namespace {

constexpr int kPeople = 10;
constexpr int kTasksEach = 10'000;
constexpr std::int64_t kDayMs = 86'400'000;

void seed(Database& db, std::int64_t now) {
    db.run_sync([&](Connection& c) {
        c.with_transaction([&](Connection& tx) {
            for (int p = 0; p < kPeople; ++p) {
                const std::string user = "user-" + std::to_string(p);
                tx.exec("INSERT INTO users (id, email, name, password_hash, email_verified, created_at, "
                        "updated_at) "
                        "VALUES ($1, $2, 'Bench', 'x', 1, $3, $3)",
                        {user, user + "@example.test", now});
                for (int k = 0; k < 5; ++k) {
                    tx.exec("INSERT INTO projects (id, owner_id, name, color, is_inbox) VALUES ($1, $2, $3, "
                            "'#888888', "
                            "$4)",
                            {user + "-p" + std::to_string(k), user, "Project " + std::to_string(k),
                             std::int64_t{k == 0 ? 1 : 0}});
                }
                for (int i = 0; i < kTasksEach; ++i) {
                    // Spread over the last 200 days; two in three completed, half dated.
                    const std::int64_t made = now - (i % 200) * kDayMs - std::int64_t{i % 24} * 3'600'000;
                    const bool done = i % 3 != 0;
                    Value completed =
                        done ? Value(format_moment(made + (i % 5) * kDayMs / 2)) : Value(nullptr);
                    Value due =
                        i % 2 == 0 ? Value(vantle::rules::calendar::format_date((made + 2 * kDayMs) / kDayMs))
                                   : Value(nullptr);
                    tx.exec("INSERT INTO tasks (id, owner_id, project_id, title, due_date, completed_at, "
                            "created_at, "
                            "updated_at) VALUES ($1, $2, $3, 'Task', $4, $5, $6, $6)",
                            {user + "-t" + std::to_string(i), user, user + "-p" + std::to_string(i % 5), due,
                             completed, format_moment(made)});
                }
            }
            return 0;
        });
        return 0;
    });
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("vantle-stats-cost-" + std::to_string(::getpid()));
    const bool own_file = argc < 2;
    if (own_file) {
        std::filesystem::create_directories(dir);
    }
    const std::string url = own_file ? "sqlite:" + (dir / "server.db").string() : argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    auto db = Database::open(url, {.threads = 1});
    db->migrate(schema_migrations());
    const std::int64_t now = to_millis(std::chrono::system_clock::now());
    seed(*db, now);

    const std::string owner = "user-3";
    auto zone = ZoneDays::named("America/New_York");
    std::vector<double> query_ms;
    std::vector<double> answer_ms;
    std::size_t bytes = 0;
    std::size_t rows = 0;
    for (int i = 0; i < runs; ++i) {
        auto start = std::chrono::steady_clock::now();
        rows = db->run_sync([&](Connection& c) {
            auto projects = project_repository::list(c, owner, project_repository::Shelf::Active);
            return stats_tasks(c, owner).size() + projects.size();
        });
        query_ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());

        start = std::chrono::steady_clock::now();
        const std::string text = db->run_sync([&](Connection& c) {
            std::vector<StatsProject> projects;
            for (auto& p : project_repository::list(c, owner, project_repository::Shelf::Active)) {
                projects.push_back({std::move(p.id), std::move(p.name), std::move(p.color)});
            }
            return compute_stats(stats_tasks(c, owner), projects, 90, zone->day_of(now), *zone).dump();
        });
        answer_ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        bytes = text.size();
    }
    const double q = median(query_ms);
    const double a = median(answer_ms);
    std::printf("stats over 90 days, %d of %d stored tasks (%zu rows read): query %.2f ms, answer %.2f ms "
                "(%zu bytes), %.2fx the query, median of %d runs\n",
                kTasksEach, kPeople * kTasksEach, rows, q, a, bytes, a / q, runs);
    db.reset();
    if (own_file) {
        std::filesystem::remove_all(dir);
    }
    return 0;
}
