#pragma once

// GET /v1/notifications, POST /v1/notifications/read, GET /v1/sync.

#include "context.hpp"
#include "router.hpp"

#include <vector>

namespace vantle::server {

std::vector<Route> notification_routes(const ServerContext& ctx);
std::vector<Route> sync_routes(const ServerContext& ctx);

} // namespace vantle::server
