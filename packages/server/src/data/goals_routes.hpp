#pragma once

// GET/POST /v1/goals, PATCH/DELETE /v1/goals/{id}, PUT /v1/goals/{id}/checks/{day}.

#include "context.hpp"
#include "router.hpp"

#include <vector>

namespace vantle::server {

std::vector<Route> goal_routes(const ServerContext& ctx);

} // namespace vantle::server
