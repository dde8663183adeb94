#pragma once

#include "context.hpp"
#include "router.hpp"

#include <vector>

namespace vantle::server {

// GET /v1/push/key, POST /v1/push/subscribe and POST /v1/push/unsubscribe.
std::vector<Route> push_routes(const ServerContext& ctx);

} // namespace vantle::server
