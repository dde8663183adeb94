#pragma once

// GET/POST /v1/tasks, GET/PATCH/DELETE /v1/tasks/{id}, GET /v1/search?q=.

#include "context.hpp"
#include "router.hpp"

#include <vector>

namespace vantle::server {

std::vector<Route> task_routes(const ServerContext& ctx);

} // namespace vantle::server
