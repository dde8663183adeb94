// The baseline for the /v1/sync figure: the same reads and the same JSON serialisation the sync route does
// (one transaction over the owner's tasks, projects, sections, goals and notes, then the text), called in
// this process on the server's database file, without HTTP. Usage: vantle-sync-cost DB_URL OWNER_ID [RUNS]
// Prints "in-process sync: median X ms over N runs (B bytes)".

#include "data/goal_repository.hpp"
#include "data/note_repository.hpp"
#include "data/project_repository.hpp"
#include "data/records.hpp"
#include "data/task_repository.hpp"
#include "database.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace vantle::server;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: vantle-sync-cost DB_URL OWNER_ID [RUNS]\n", stderr);
        return 2;
    }
    const std::string owner = argv[2];
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 20;
    auto db = Database::open(argv[1], {.threads = 1});
    std::vector<double> ms;
    std::size_t bytes = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const std::string text = db->run_sync([&](Connection& c) {
            return c.with_transaction([&](Connection& tx) {
                nlohmann::ordered_json state{{"tasks", to_json_array(task_repository::list(tx, owner))},
                                             {"projects", to_json_array(project_repository::list(
                                                              tx, owner, project_repository::Shelf::Active))},
                                             {"sections", to_json_array(section_repository::list(tx, owner))},
                                             {"goals", goal_repository::book(tx, owner)},
                                             {"notes", to_json_array(note_repository::list(tx, owner))}};
                return state.dump();
            });
        });
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        bytes = text.size();
    }
    std::sort(ms.begin(), ms.end());
    std::printf("in-process sync: median %.2f ms over %d runs (%zu bytes)\n", ms[ms.size() / 2], runs, bytes);
    return 0;
}
