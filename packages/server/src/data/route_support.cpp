#include "data/route_support.hpp"

namespace vantle::server {

const std::string& owner_of(const Request& req) {
    if (!req.user_id) {
        // Only a route declared without sign-in gets here, which is a fault of the route table.
        throw ApiException(api_error::unauthorized());
    }
    return *req.user_id;
}

Response json_answer(const nlohmann::ordered_json& value, int status) {
    return Response::bytes(value.dump(), "application/json", status);
}

void publish_change(ChangeEvents& events, const Request& req, std::optional<std::string> task_id,
                    std::optional<std::string> project_id) {
    ChangeEvent e;
    e.origin = req.instance;
    e.actor_id = owner_of(req);
    e.task_id = std::move(task_id);
    e.project_id = std::move(project_id);
    events.publish(e.actor_id, e);
}

void not_found(const char* what) {
    throw ApiException(api_error::not_found(std::string(what) + " not found."));
}

} // namespace vantle::server
