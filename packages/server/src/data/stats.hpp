#pragma once

// The statistics record of the Stats view: completions and creations per local day over a
// window, the completion streaks, open and overdue counts, the on-time rate and the
// per-project split. Days are calendar days in the person's named time zone.

#include "database.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantle::server {

// A named IANA zone, for turning instants into local calendar days.
class ZoneDays {
public:
    // Empty for a name the system's zone database does not know.
    static std::optional<ZoneDays> named(const std::string& name);

    // The local day (days since 1970-01-01) of an instant in milliseconds.
    std::int64_t day_of(std::int64_t millis) const;

private:
    struct Zone;
    explicit ZoneDays(std::shared_ptr<Zone> zone) : m_zone(std::move(zone)) {}
    std::shared_ptr<Zone> m_zone;
};

// The fields of a task the record counts.
struct StatsTask {
    std::string project_id;
    bool subtask = false;
    std::optional<std::string> due_date;     // YYYY-MM-DD
    std::optional<std::string> completed_at; // instant text
    std::string created_at;                  // instant text
};

struct StatsProject {
    std::string id;
    std::string name;
    std::string color;
};

// The owner's tasks, only the fields the record counts.
std::vector<StatsTask> stats_tasks(Connection& c, const std::string& owner);

// The record over the `days` days ending `today` (a local day number).
nlohmann::ordered_json compute_stats(const std::vector<StatsTask>& tasks,
                                     const std::vector<StatsProject>& projects, int days, std::int64_t today,
                                     const ZoneDays& zone);

} // namespace vantle::server
