#pragma once

// GET /healthz and GET /v1/site: what a client asks before signing in.

#include "context.hpp"
#include "router.hpp"

#include <vector>

namespace vantle::server {

std::vector<Route> site_routes(const ServerContext& ctx);

} // namespace vantle::server
