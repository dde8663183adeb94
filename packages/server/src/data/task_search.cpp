#include "data/task_search.hpp"

#include "vantle/rules/text.hpp"

#include <glib.h>

#include <algorithm>
#include <memory>

namespace vantle::server {
namespace {

namespace text = vantle::rules::text;

// Full Unicode lower-casing; text that is not UTF-8 stays as it is.
std::string lower(std::string_view s) {
    std::unique_ptr<gchar, decltype(&g_free)> low(g_utf8_strdown(s.data(), static_cast<gssize>(s.size())),
                                                  &g_free);
    return low ? std::string(low.get()) : std::string(s);
}

// Lower-cased, without any run of blanks, "_" and "-": how project names are matched.
std::string normalise_name(std::string_view s) {
    std::string low = lower(s);
    std::string out;
    std::size_t i = 0;
    while (i < low.size()) {
        if (low[i] == '_' || low[i] == '-') {
            ++i;
        } else if (const std::size_t len = text::blank_at(low, i); len > 0) {
            i += len;
        } else {
            out.push_back(low[i++]);
        }
    }
    return out;
}

template <typename Keep> std::vector<TaskRecord> keep_if(std::vector<TaskRecord> tasks, Keep keep) {
    std::erase_if(tasks, [&](const TaskRecord& t) { return !keep(t); });
    return tasks;
}

} // namespace

std::vector<TaskRecord> search_tasks(std::vector<TaskRecord> tasks,
                                     const std::vector<std::pair<std::string, std::string>>& projects,
                                     std::string_view query) {
    const std::string q = lower(text::trim(query));
    if (q.empty()) {
        return tasks;
    }
    if (q.front() == '#') {
        const std::string_view wanted = std::string_view(q).substr(1);
        return keep_if(std::move(tasks), [&](const TaskRecord& t) {
            return std::ranges::any_of(t.labels, [&](const std::string& l) { return lower(l) == wanted; });
        });
    }
    if (q.front() == '@') {
        if (q.size() == 1) {
            return {};
        }
        const std::string wanted = normalise_name(std::string_view(q).substr(1));
        std::vector<std::string> ids;
        for (const auto& [id, name] : projects) {
            if (normalise_name(name) == wanted) {
                ids.push_back(id);
            }
        }
        return keep_if(std::move(tasks), [&](const TaskRecord& t) {
            return std::ranges::find(ids, t.project_id) != ids.end();
        });
    }
    return keep_if(std::move(tasks), [&](const TaskRecord& t) {
        return lower(t.title).find(q) != std::string::npos ||
               lower(t.description).find(q) != std::string::npos;
    });
}

} // namespace vantle::server
