#include "data/data_routes.hpp"

#include "data/attachments_routes.hpp"
#include "data/goals_routes.hpp"
#include "data/images_routes.hpp"
#include "data/notes_routes.hpp"
#include "data/projects_routes.hpp"
#include "data/stats_routes.hpp"
#include "data/sync_routes.hpp"
#include "data/tasks_routes.hpp"

namespace vantle::server {

std::vector<Route> data_routes(const ServerContext& ctx) {
    std::vector<Route> all;
    for (auto* subject : {&task_routes, &project_routes, &section_routes, &attachment_routes, &goal_routes,
                          &note_routes, &image_routes, &notification_routes, &sync_routes, &stats_routes}) {
        for (auto& r : subject(ctx)) {
            all.push_back(std::move(r));
        }
    }
    return all;
}

} // namespace vantle::server
