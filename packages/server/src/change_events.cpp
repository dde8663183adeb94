#include "change_events.hpp"

namespace vantle::server {

nlohmann::json ChangeEvent::to_json() const {
    nlohmann::json out = {{"type", type}, {"actorId", actor_id}};
    if (!origin.empty()) {
        out["origin"] = origin;
    }
    if (task_id) {
        out["taskId"] = *task_id;
    }
    if (project_id) {
        out["projectId"] = *project_id;
    }
    return out;
}

} // namespace vantle::server
