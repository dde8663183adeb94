#pragma once

// GET /v1/stats?days=&tz=: the statistics record of the Stats view.

#include "context.hpp"
#include "router.hpp"

#include <vector>

namespace vantle::server {

std::vector<Route> stats_routes(const ServerContext& ctx);

} // namespace vantle::server
