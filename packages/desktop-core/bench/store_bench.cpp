// Benchmarks of the store commands at 1k, 10k and 100k tasks, each beside a hand-written baseline over the
// same rows (raw prepare/step with the same order and the same JSON output; a plain INSERT with the same
// durability). list_tasks is also set beside SQLite writing the same reply itself (json_object and
// json_group_array in one statement). Prints the figures and then the ratio of each command to its baseline.
//   VANTLE_BENCH_SIZES=1000,10000,100000 vantle-bench [--benchmark_min_time=0.5s]

#include "vantle/core/commands.hpp"
#include "vantle/core/json_writer.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace vantle::core;

// The desktop program has a tray, so every write pays for the due-count refresh; measure that too.
class BenchTray final : public TrayIcon {
public:
    void set_tooltip(const std::string& text) override { benchmark::DoNotOptimize(text.data()); }
    void set_title(const std::optional<std::string>&) override {}
};

// Headless is how vantle-cmd runs: no tray, so no due-count refresh.
enum class Tray { Shown, Headless };

class BenchHost final : public AppHost {
public:
    explicit BenchHost(Tray shown) : m_shown(shown) {}
    void quit_app() override {}
    TrayIcon* tray_by_id(std::string_view) override { return m_shown == Tray::Shown ? &tray : nullptr; }
    // As the desktop program does: the refresh waits until the reply is out, and the benchmark runs it
    // outside the timed part (its own cost is the due_count figure).
    void refresh_due_later(std::function<void()> refresh) override { m_pending = std::move(refresh); }
    void run_pending() {
        if (m_pending) {
            std::exchange(m_pending, nullptr)();
        }
    }
    void run_pending(benchmark::State& state) {
        if (m_pending) {
            state.PauseTiming();
            run_pending();
            state.ResumeTiming();
        }
    }
    BenchTray tray;

private:
    Tray m_shown;
    std::function<void()> m_pending;
};

std::string day(int offset) {
    int y = 2026, m = 1, d = 1 + offset;
    static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    while (d > len[m - 1]) {
        d -= len[m - 1];
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    char buf[48]; // room for any int, which keeps the truncation warning quiet
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

// One seeded store per size, kept for the whole run.
struct Fixture {
    std::filesystem::path root;
    Paths paths;
    std::unique_ptr<Store> store;
    DueCountOverride due;
    BenchHost host{Tray::Shown};
    BenchHost headless{Tray::Headless};
    sqlite3* raw = nullptr; // a second connection for the baselines

    explicit Fixture(int tasks) {
        root = std::filesystem::temp_directory_path() /
               ("vantle-bench-" + std::to_string(getpid()) + "-" + std::to_string(tasks));
        std::filesystem::remove_all(root);
        paths.roaming = root;
        store = std::move(*open_store(paths));
        sqlite3_open(paths.store_file().c_str(), &raw);
        sqlite3_exec(raw, "PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);
        seed(tasks);
    }
    ~Fixture() {
        sqlite3_close(raw);
        store.reset();
        std::filesystem::remove_all(root);
    }

    void seed(int tasks) {
        std::mt19937 rng(42);
        CommandContext ctx = context();
        std::vector<std::string> projects{"inbox"};
        for (int i = 0; i < 50; ++i) {
            auto r = dispatch(ctx, "add_project",
                              R"({"name":"Project )" + std::to_string(i) + R"(","color":"#336699"})");
            projects.push_back(nlohmann::json::parse(*r)["id"]);
        }
        projects.push_back(nlohmann::json::parse(
            *dispatch(ctx, "add_project", R"({"name":"My Project","color":"#f00"})"))["id"]);
        static const char* words[] = {"Pay",    "rent",    "call",   "bank",   "milk", "review",
                                      "report", "plan",    "trip",   "email",  "fix",  "bike",
                                      "book",   "dentist", "garden", "Ünïcode"};
        static const char* labels[] = {"home", "work", "errand", "calls", "later"};
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(
            raw,
            "INSERT INTO task (id, project_id, title, description, priority, due_date, labels, "
            "completed_at, created_at, updated_at, recurrence) VALUES (?,?,?,?,?,?,?,?,?,?,?)",
            -1, &st, nullptr);
        for (int i = 0; i < tasks; ++i) {
            std::string title =
                std::string(words[rng() % 16]) + " " + words[rng() % 16] + " " + std::to_string(i);
            std::string id = "00000000-0000-4000-8000-" + std::to_string(100000000000 + i);
            std::string created = "2026-01-01T00:00:00." + std::to_string(100 + i % 900) + "Z";
            std::string lab = rng() % 3 == 0 ? std::string("[\"") + labels[rng() % 5] + "\"]" : "[]";
            std::string due_date = rng() % 4 == 0 ? "" : day(static_cast<int>(rng() % 400));
            std::string project = projects[rng() % projects.size()];
            sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, project.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, title.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 4, i % 5 == 0 ? "Some notes about this task" : "", -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 5, static_cast<int>(1 + rng() % 4));
            if (due_date.empty()) {
                sqlite3_bind_null(st, 6);
            } else {
                sqlite3_bind_text(st, 6, due_date.c_str(), -1, SQLITE_TRANSIENT);
            }
            sqlite3_bind_text(st, 7, lab.c_str(), -1, SQLITE_TRANSIENT);
            if (rng() % 5 == 0) {
                sqlite3_bind_text(st, 8, "2026-02-01T10:00:00.000Z", -1, SQLITE_STATIC);
            } else {
                sqlite3_bind_null(st, 8);
            }
            sqlite3_bind_text(st, 9, created.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 10, created.c_str(), -1, SQLITE_TRANSIENT);
            if (i % 10 == 0) {
                sqlite3_bind_text(st, 11, "daily", -1, SQLITE_STATIC);
            } else {
                sqlite3_bind_null(st, 11);
            }
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        // Every benchmark then reads the same file state, not the seeding's write-ahead log.
        sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    }

    CommandContext context(Tray tray = Tray::Shown) {
        return CommandContext{*store, due, paths,
                              tray == Tray::Shown ? static_cast<AppHost&>(host) : headless};
    }
};

std::vector<int> sizes() {
    std::vector<int> out;
    const char* env = std::getenv("VANTLE_BENCH_SIZES");
    std::stringstream in(env && *env ? env : "1000,10000,100000");
    std::string item;
    while (std::getline(in, item, ',')) {
        out.push_back(std::stoi(item));
    }
    return out;
}

Fixture& fixture(int n) {
    static std::map<int, std::unique_ptr<Fixture>> all;
    auto& f = all[n];
    if (!f) {
        f = std::make_unique<Fixture>(n);
    }
    return *f;
}

void run_command(benchmark::State& state, const char* command, const std::string& args,
                 Tray tray = Tray::Shown) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    CommandContext ctx = f.context(tray);
    std::size_t bytes = 0;
    // Reads are measured warm, as the program reads its list again and again; a write needs no warming.
    if (std::string_view(command).starts_with("list") || std::string_view(command).starts_with("search")) {
        benchmark::DoNotOptimize(dispatch(ctx, command, args));
    }
    for (auto _ : state) {
        auto r = dispatch(ctx, command, args);
        if (!r) {
            state.SkipWithError(r.error().c_str());
            return;
        }
        bytes = r->size();
        benchmark::DoNotOptimize(r);
        f.host.run_pending(state);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The same rows in the same order written as the same JSON, straight from the statement.
std::string raw_list(sqlite3* db, const std::function<bool(sqlite3_stmt*)>& keep) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db,
        "SELECT id, project_id, title, description, priority, due_date, labels, completed_at, "
        "created_at, updated_at, parent_id, section_id, recurrence, remind_at, series_id, start_date "
        "FROM task WHERE deleted = 0 ORDER BY completed_at IS NOT NULL, due_date IS NULL, due_date, "
        "priority, created_at",
        -1, &st, nullptr);
    static const char* keys[] = {"id",         "projectId", "title",    "description",
                                 "priority",   "dueDate",   "labels",   "completedAt",
                                 "createdAt",  "updatedAt", "parentId", "sectionId",
                                 "recurrence", "remindAt",  "seriesId", "startDate"};
    std::string out = "[";
    bool first = true;
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (!keep(st)) {
            continue;
        }
        if (!first) {
            out += ',';
        }
        first = false;
        out += '{';
        for (int c = 0; c < 16; ++c) {
            if (c) {
                out += ',';
            }
            out += '"';
            out += keys[c];
            out += "\":";
            if (c == 4) {
                out += std::to_string(sqlite3_column_int(st, c));
            } else if (c == 6) {
                out.append(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
            } else if (sqlite3_column_type(st, c) == SQLITE_NULL) {
                out += "null";
            } else {
                vantle::core::json::append_string(
                    out, std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, c)),
                                          static_cast<std::size_t>(sqlite3_column_bytes(st, c))));
            }
        }
        out += '}';
    }
    out += ']';
    sqlite3_finalize(st);
    return out;
}

void run_raw(benchmark::State& state, const std::function<bool(sqlite3_stmt*)>& keep) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    benchmark::DoNotOptimize(raw_list(f.raw, keep));
    for (auto _ : state) {
        auto out = raw_list(f.raw, keep);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

std::string ascii_lower(const unsigned char* p) {
    std::string s(p ? reinterpret_cast<const char*>(p) : "");
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return s;
}

void BM_list_tasks(benchmark::State& s) {
    run_command(s, "list_tasks", "{}");
}
void BM_list_tasks_baseline(benchmark::State& s) {
    run_raw(s, [](sqlite3_stmt*) { return true; });
}
// SQLite writing the whole reply itself in one statement: the same rows, order, keys and values. It runs on
// the store's own connection, so both sides read through the same cache and settings.
const char* kSqlJsonList =
    "SELECT json_group_array(json_object('id', id, 'projectId', project_id, 'title', title, "
    "'description', description, 'priority', priority, 'dueDate', due_date, 'labels', json(labels), "
    "'completedAt', completed_at, 'createdAt', created_at, 'updatedAt', updated_at, 'parentId', parent_id, "
    "'sectionId', section_id, 'recurrence', recurrence, 'remindAt', remind_at, 'seriesId', series_id, "
    "'startDate', start_date)) FROM (SELECT * FROM task WHERE deleted = 0 ORDER BY completed_at IS NOT "
    "NULL, due_date IS NULL, due_date, priority, created_at)";

std::string sql_json_list(Store& store) {
    return store.with_lock([](sqlite3* db) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, kSqlJsonList, -1, &st, nullptr);
        std::string out;
        if (sqlite3_step(st) == SQLITE_ROW) {
            out.assign(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                       static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
        }
        sqlite3_finalize(st);
        return out;
    });
}

void BM_list_tasks_sql_json(benchmark::State& state) {
    Fixture& f = fixture(static_cast<int>(state.range(0)));
    // Only a like-for-like comparison means anything: the text must be the command's, byte for byte.
    CommandContext ctx = f.context();
    auto command = dispatch(ctx, "list_tasks", "{}");
    if (!command || *command != sql_json_list(*f.store)) {
        state.SkipWithError("SQLite's JSON differs from the list_tasks reply");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto out = sql_json_list(*f.store);
        bytes = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
void BM_list_recent(benchmark::State& s) {
    run_command(s, "list_tasks", R"({"completedSince":"2026-03-01T00:00:00.000Z"})");
}
void BM_search_text(benchmark::State& s) {
    run_command(s, "search_tasks", R"({"query":"Milk"})");
}
void BM_search_text_baseline(benchmark::State& s) {
    run_raw(s, [](sqlite3_stmt* st) {
        return ascii_lower(sqlite3_column_text(st, 2)).find("milk") != std::string::npos ||
               ascii_lower(sqlite3_column_text(st, 3)).find("milk") != std::string::npos;
    });
}
void BM_search_label(benchmark::State& s) {
    run_command(s, "search_tasks", R"({"query":"#home"})");
}
void BM_search_label_baseline(benchmark::State& s) {
    run_raw(s, [](sqlite3_stmt* st) {
        return std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(st, 6))) == "[\"home\"]";
    });
}
void BM_search_project(benchmark::State& s) {
    run_command(s, "search_tasks", R"({"query":"@my_project"})");
}
void BM_search_project_baseline(benchmark::State& s) {
    Fixture& f = fixture(static_cast<int>(s.range(0)));
    std::string id;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(f.raw, "SELECT id FROM project WHERE name = 'My Project'", -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) {
        id = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    }
    sqlite3_finalize(st);
    run_raw(s, [&](sqlite3_stmt* row) {
        return id == reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
    });
}

const char* kAddArgs =
    R"({"input":{"title":"Pay rent tomorrow","dueDate":"2026-12-16","priority":1,"labels":["home"]}})";
using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// One write: its untimed set-up, then its timed part, whose seconds it answers (negative after a failure,
// with the reason in `error`).
using WriteStep = std::function<double(std::string& error)>;

// Writes wait on the disk, whose delay other work on a shared machine changes several times over from one
// second to the next. The command and its baseline therefore take turns in one loop, so both meet the same
// disk: the time is the command's, the baseline's is the counter baseline_us.
// Besides the means, the medians of both: a single slow flush of the disk moves a mean of 200 writes by
// several percent, and the median is what a person meets on most writes.
void interleaved(benchmark::State& s, const WriteStep& command, const WriteStep& baseline) {
    std::vector<double> ours;
    std::vector<double> theirs;
    std::string error;
    for (auto _ : s) {
        double a = command(error);
        double b = a < 0 ? a : baseline(error);
        if (b < 0) {
            s.SkipWithError(error.c_str());
            return;
        }
        s.SetIterationTime(a);
        ours.push_back(a);
        theirs.push_back(b);
    }
    auto median_us = [](std::vector<double>& xs) {
        std::ranges::nth_element(xs, xs.begin() + static_cast<std::ptrdiff_t>(xs.size() / 2));
        return xs[xs.size() / 2] * 1e6;
    };
    s.counters["baseline_us"] =
        std::accumulate(theirs.begin(), theirs.end(), 0.0) / static_cast<double>(theirs.size()) * 1e6;
    s.counters["median_us"] = median_us(ours);
    s.counters["baseline_median_us"] = median_us(theirs);
}

// A command whose reply is timed; the due-count refresh it asks for runs after the reply, untimed, as the
// desktop program runs it (its own cost is the due_count figure).
double timed_command(Fixture& f, CommandContext& ctx, const char* command, const std::string& args,
                     std::string& error) {
    auto t = Clock::now();
    auto r = dispatch(ctx, command, args);
    double took = seconds_since(t);
    f.host.run_pending();
    if (!r) {
        error = r.error();
        return -1;
    }
    return took;
}

// The same row as add_task writes, as one plain INSERT with the same durability.
WriteStep plain_insert(Fixture& f, std::int64_t size) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(
        f.raw,
        "INSERT INTO task (id, project_id, title, priority, due_date, labels, created_at, updated_at) "
        "VALUES (?, 'inbox', 'Pay rent tomorrow', 1, '2026-12-16', '[\"home\"]', ?, ?)",
        -1, &raw, nullptr);
    std::shared_ptr<sqlite3_stmt> st(raw, sqlite3_finalize);
    return [&f, st, size](std::string& error) {
        static int i = 0; // ids stay unique across the runs that share this baseline
        std::string id = "baseline-" + std::to_string(size) + "-" + std::to_string(i++);
        sqlite3_bind_text(st.get(), 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st.get(), 2, "2026-12-15T10:00:00.000Z", -1, SQLITE_STATIC);
        sqlite3_bind_text(st.get(), 3, "2026-12-15T10:00:00.000Z", -1, SQLITE_STATIC);
        auto t = Clock::now();
        int rc = sqlite3_step(st.get());
        double took = seconds_since(t);
        sqlite3_reset(st.get());
        if (rc != SQLITE_DONE) {
            error = sqlite3_errmsg(f.raw);
            return -1.0;
        }
        return took;
    };
}

void add_task_against_insert(benchmark::State& s, Tray tray) {
    Fixture& f = fixture(static_cast<int>(s.range(0)));
    CommandContext ctx = f.context(tray);
    interleaved(
        s, [&](std::string& error) { return timed_command(f, ctx, "add_task", kAddArgs, error); },
        plain_insert(f, s.range(0)));
}
void BM_add_task(benchmark::State& s) {
    add_task_against_insert(s, Tray::Headless);
}
// What the desktop program's reply waits for with a tray shown; the due-count refresh runs after it.
void BM_add_task_tray(benchmark::State& s) {
    add_task_against_insert(s, Tray::Shown);
}

// Completing a repeating task (the update plus the next occurrence) against the same writes done by hand in
// one transaction.
void BM_complete_repeating(benchmark::State& s) {
    Fixture& f = fixture(static_cast<int>(s.range(0)));
    CommandContext ctx = f.context();
    WriteStep command = [&](std::string& error) {
        auto added =
            dispatch(ctx, "add_task",
                     R"({"input":{"title":"Water plants","dueDate":"2026-12-15","recurrence":"daily"}})");
        if (!added) {
            error = added.error();
            return -1.0;
        }
        std::string id = nlohmann::json::parse(*added)["id"];
        f.host.run_pending();
        return timed_command(f, ctx, "update_task",
                             R"({"id":")" + id + R"(","patch":{"completedAt":"2026-12-15T10:00:00.000Z"}})",
                             error);
    };
    WriteStep baseline = [&](std::string& error) {
        static int i = 0;
        std::string id = "done-" + std::to_string(s.range(0)) + "-" + std::to_string(i++);
        std::string ins =
            "INSERT INTO task (id, project_id, title, due_date, created_at, updated_at, recurrence) "
            "VALUES ('" +
            id + "', 'inbox', 'Water plants', '2026-12-15', 'c', 'u', 'daily')";
        sqlite3_exec(f.raw, ins.c_str(), nullptr, nullptr, nullptr);
        std::string sql =
            "BEGIN; UPDATE task SET completed_at = '2026-12-15T10:00:00.000Z', updated_at = 'u2' "
            "WHERE id = '" +
            id + "'; UPDATE task SET project_id = 'inbox' WHERE parent_id = '" + id +
            "'; INSERT INTO task (id, project_id, title, due_date, created_at, updated_at, recurrence, "
            "series_id) VALUES ('" +
            id +
            "-next', 'inbox', 'Water plants', '2026-12-16', 'c', 'u', "
            "'daily', '" +
            id + "'); COMMIT";
        auto t = Clock::now();
        int rc = sqlite3_exec(f.raw, sql.c_str(), nullptr, nullptr, nullptr);
        double took = seconds_since(t);
        if (rc != SQLITE_OK) {
            error = sqlite3_errmsg(f.raw);
            return -1.0;
        }
        return took;
    };
    interleaved(s, command, baseline);
}

void BM_due_count(benchmark::State& s) {
    run_command(s, "set_due_count", R"({"count":null})");
}
void BM_due_count_baseline(benchmark::State& s) {
    Fixture& f = fixture(static_cast<int>(s.range(0)));
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        f.raw,
        "SELECT COUNT(*) FROM task WHERE deleted = 0 AND completed_at IS NULL AND due_date IS NOT NULL "
        "AND due_date <= ?",
        -1, &st, nullptr);
    for (auto _ : s) {
        sqlite3_bind_text(st, 1, "2026-12-15", -1, SQLITE_STATIC);
        sqlite3_step(st);
        benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

// Keeps each result's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (!r.error_occurred) {
                // Keyed without the iteration suffix, so bounded write benchmarks are found too.
                std::string key = r.run_name.function_name + "/" + r.run_name.args;
                wall[key] = r.GetAdjustedRealTime();
                cpu[key] = r.GetAdjustedCPUTime();
                for (auto [name, into] :
                     {std::pair{"baseline_us", &baseline_wall}, std::pair{"median_us", &median},
                      std::pair{"baseline_median_us", &baseline_median}}) {
                    if (auto c = r.counters.find(name); c != r.counters.end()) {
                        (*into)[key] = c->second;
                    }
                }
            }
        }
    }
    std::map<std::string, double> wall;
    std::map<std::string, double> cpu;
    std::map<std::string, double> baseline_wall;   // of the writes, measured in turn with the command
    std::map<std::string, double> median;          // of the writes: the command's median wall time
    std::map<std::string, double> baseline_median; // and its baseline's
};

} // namespace

int main(int argc, char** argv) {
    struct Pair {
        const char* name;
        void (*fn)(benchmark::State&);
        void (*baseline)(benchmark::State&);
        double target;
        bool wall; // writes wait on the disk, so their wall time counts; reads compare CPU time
        // Set when fn is another pair's benchmark: it runs once, under that pair's name.
        const char* measured_as = nullptr;
    };
    const Pair pairs[] = {
        {"list_tasks", BM_list_tasks, BM_list_tasks_baseline, 1.5, false},
        {"list_tasks_vs_sql", BM_list_tasks, BM_list_tasks_sql_json, 1.2, false, "list_tasks"},
        // Every seeded completion is older than the cut-off: the open tasks only, against the whole list.
        {"list_recent", BM_list_recent, BM_list_tasks, 0, false},
        {"search_text", BM_search_text, BM_search_text_baseline, 1.5, false},
        {"search_label", BM_search_label, BM_search_label_baseline, 1.5, false},
        {"search_project", BM_search_project, BM_search_project_baseline, 1.5, false},
        // Writes run their baseline in turn within the same benchmark (see interleaved()).
        {"add_task", BM_add_task, nullptr, 2.0, true},
        {"add_task_tray", BM_add_task_tray, nullptr, 2.0, true},
        {"complete_repeating", BM_complete_repeating, nullptr, 2.0, true},
        {"due_count", BM_due_count, BM_due_count_baseline, 0, false},
    };
    for (int n : sizes()) {
        for (const auto& p : pairs) {
            for (bool base : {false, true}) {
                if ((!base && p.measured_as) || (base && !p.baseline)) {
                    continue;
                }
                std::string name = std::string(p.name) + (base ? "_baseline" : "") + "/" + std::to_string(n);
                auto* b = benchmark::RegisterBenchmark(name.c_str(), base ? p.baseline : p.fn);
                b->Arg(n)->Unit(benchmark::kMicrosecond);
                // Writes grow the store; a bounded count keeps sizes comparable.
                if (std::string(p.name).starts_with("add_task") ||
                    std::string(p.name) == "complete_repeating") {
                    b->Iterations(200)->UseManualTime();
                }
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::cout << "\nratio to baseline (lower is better; CPU time for reads, wall time for writes)\n";
    for (int n : sizes()) {
        for (const auto& p : pairs) {
            const auto& times = p.wall ? reporter.wall : reporter.cpu;
            auto a = times.find(std::string(p.measured_as ? p.measured_as : p.name) + "/" +
                                std::to_string(n) + "/" + std::to_string(n));
            std::string size = "/" + std::to_string(n) + "/" + std::to_string(n);
            auto b = p.baseline ? times.find(std::string(p.name) + "_baseline" + size)
                                : reporter.baseline_wall.find(std::string(p.name) + size);
            auto b_end = p.baseline ? times.end() : reporter.baseline_wall.end();
            if (a == times.end() || b == b_end || b->second <= 0) {
                continue;
            }
            std::string key = std::string(p.name) + size;
            auto m = reporter.median.find(key);
            auto mb = reporter.baseline_median.find(key);
            if (m != reporter.median.end() && mb != reporter.baseline_median.end() && mb->second > 0) {
                // Writes: the target is on the medians; the means follow for the record.
                std::printf(
                    "  %-20s %7d tasks: %8.1f us vs %8.1f us  = %.2fx (medians; means %.1f vs %.1f us = "
                    "%.2fx)",
                    p.name, n, m->second, mb->second, m->second / mb->second, a->second, b->second,
                    a->second / b->second);
            } else {
                std::printf("  %-20s %7d tasks: %8.1f us vs %8.1f us  = %.2fx", p.name, n, a->second,
                            b->second, a->second / b->second);
            }
            if (p.target > 0) {
                std::printf("  (target <= %.1fx)", p.target);
            }
            std::printf("\n");
        }
    }
    benchmark::Shutdown();
    return 0;
}
