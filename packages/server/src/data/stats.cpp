#include "data/stats.hpp"

#include <vantle/rules/calendar.hpp>

#include <glib.h>

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

namespace vantle::server {

namespace calendar = vantle::rules::calendar;

struct ZoneDays::Zone {
    GTimeZone* tz;
    explicit Zone(GTimeZone* z) : tz(z) {}
    Zone(const Zone&) = delete;
    Zone& operator=(const Zone&) = delete;
    ~Zone() { g_time_zone_unref(tz); }
};

namespace {

// An IANA name: "Area/Location" segments of letters, digits, "_", "+" and "-". GLib would
// also read an absolute path or a relative one as a zone file; a name from a request
// must not reach the file system as a path.
bool zone_name_shape(std::string_view name) {
    if (name.empty() || name.size() > 64) {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto end = std::min(name.find('/', start), name.size());
        const auto segment = name.substr(start, end - start);
        if (segment.empty() || segment.front() == '.' || segment.front() == '-') {
            return false;
        }
        for (char ch : segment) {
            const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                            (ch >= '0' && ch <= '9') || ch == '_' || ch == '+' || ch == '-';
            if (!ok) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

} // namespace

std::optional<ZoneDays> ZoneDays::named(const std::string& name) {
    if (!zone_name_shape(name)) {
        return std::nullopt;
    }
    // GLib answers NULL for a name its zone database does not hold, so a typo is refused
    // instead of silently counting in UTC.
    GTimeZone* tz = g_time_zone_new_identifier(name.c_str());
    if (tz == nullptr) {
        return std::nullopt;
    }
    return ZoneDays(std::make_shared<Zone>(tz));
}

std::int64_t ZoneDays::day_of(std::int64_t millis) const {
    const std::int64_t seconds = calendar::floor_div(millis, 1000);
    const int interval = g_time_zone_find_interval(m_zone->tz, G_TIME_TYPE_UNIVERSAL, seconds);
    const std::int64_t offset = interval < 0 ? 0 : g_time_zone_get_offset(m_zone->tz, interval);
    return calendar::floor_div(seconds + offset, 86'400);
}

namespace {

using Json = nlohmann::ordered_json;

std::optional<std::int64_t> local_day(const ZoneDays& zone, const std::string& instant) {
    auto ms = calendar::parse_rfc3339(instant);
    if (!ms) {
        return std::nullopt;
    }
    return zone.day_of(*ms);
}

struct Streaks {
    int current = 0;
    int best = 0;
};

// The current run counts only when its last day is today or yesterday.
Streaks streaks_of(const std::set<std::int64_t>& days, std::int64_t today) {
    Streaks s;
    int run = 0;
    std::optional<std::int64_t> previous;
    for (auto d : days) {
        run = previous && *previous + 1 == d ? run + 1 : 1;
        s.best = std::max(s.best, run);
        previous = d;
    }
    // A completion stamped after today (another device's clock) does not end the run.
    std::int64_t day = days.contains(today) ? today : today - 1;
    while (days.contains(day)) {
        ++s.current;
        --day;
    }
    return s;
}

} // namespace

std::vector<StatsTask> stats_tasks(Connection& c, const std::string& owner) {
    std::vector<StatsTask> out;
    auto result = c.query("SELECT project_id, CASE WHEN parent_id IS NULL THEN 0 ELSE 1 END, due_date, "
                          "completed_at, created_at FROM tasks "
                          "WHERE owner_id = $1",
                          {owner});
    out.reserve(result.rows.size());
    for (const auto& r : result.rows) {
        out.push_back({r.text(0), r.int64(1) != 0, r.opt_text(2), r.opt_text(3), r.text(4)});
    }
    return out;
}

Json compute_stats(const std::vector<StatsTask>& tasks, const std::vector<StatsProject>& projects, int days,
                   std::int64_t today, const ZoneDays& zone) {
    const std::int64_t from = today - (days - 1);
    const std::string today_text = calendar::format_date(today);
    std::map<std::int64_t, std::int64_t> completed;
    std::map<std::int64_t, std::int64_t> created;
    std::unordered_map<std::string, std::int64_t> done_in;
    std::unordered_map<std::string, std::int64_t> open_in;
    std::int64_t completed_total = 0;
    std::int64_t open = 0;
    std::int64_t overdue = 0;
    std::int64_t dated = 0;
    std::int64_t on_time = 0;

    for (const auto& t : tasks) {
        if (auto made = local_day(zone, t.created_at)) {
            ++created[*made];
        }
        if (t.completed_at) {
            ++completed_total;
            auto done = local_day(zone, *t.completed_at);
            if (!done) {
                continue;
            }
            ++completed[*done];
            if (*done >= from && *done <= today) {
                ++done_in[t.project_id];
                if (t.due_date) {
                    ++dated;
                    // Day keys compare as text, as the client compares them.
                    if (calendar::format_date(*done) <= *t.due_date) {
                        ++on_time;
                    }
                }
            }
            continue;
        }
        if (t.due_date && *t.due_date < today_text) {
            ++overdue;
        }
        if (!t.subtask) {
            ++open;
            ++open_in[t.project_id];
        }
    }

    auto window = [&](const std::map<std::int64_t, std::int64_t>& counts) {
        auto out = Json::array();
        for (std::int64_t d = from; d <= today; ++d) {
            auto it = counts.find(d);
            out.push_back(
                {{"date", calendar::format_date(d)}, {"count", it == counts.end() ? 0 : it->second}});
        }
        return out;
    };

    std::set<std::int64_t> completion_days;
    for (const auto& [day, count] : completed) {
        if (day <= today) {
            completion_days.insert(day);
        }
    }
    // The best run counts every completion day, as the client does.
    std::set<std::int64_t> all_days;
    for (const auto& [day, count] : completed) {
        all_days.insert(day);
    }
    const Streaks current = streaks_of(completion_days, today);
    const Streaks best = streaks_of(all_days, today);

    struct Line {
        const StatsProject* project;
        std::int64_t open;
        std::int64_t done;
        std::size_t order; // ties keep the projects' own order
    };
    std::vector<Line> lines;
    for (const auto& p : projects) {
        auto o = open_in.find(p.id);
        auto d = done_in.find(p.id);
        Line line{&p, o == open_in.end() ? 0 : o->second, d == done_in.end() ? 0 : d->second, lines.size()};
        if (line.open > 0 || line.done > 0) {
            lines.push_back(line);
        }
    }
    std::ranges::sort(lines, [](const Line& a, const Line& b) {
        if (a.open != b.open) {
            return a.open > b.open;
        }
        return a.done != b.done ? a.done > b.done : a.order < b.order;
    });
    auto by_project = Json::array();
    for (const auto& l : lines) {
        by_project.push_back({{"projectId", l.project->id},
                              {"name", l.project->name},
                              {"color", l.project->color},
                              {"open", l.open},
                              {"done", l.done}});
    }

    return {{"completedByDay", window(completed)},
            {"createdByDay", window(created)},
            {"streak", current.current},
            {"bestStreak", best.best},
            {"completedTotal", completed_total},
            {"open", open},
            {"overdue", overdue},
            {"onTimeRate", dated == 0 ? 0.0 : static_cast<double>(on_time) / static_cast<double>(dated)},
            {"byProject", by_project}};
}

} // namespace vantle::server
