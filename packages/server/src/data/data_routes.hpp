#pragma once

// Every route of one person's data, in one list.

#include "context.hpp"
#include "router.hpp"

#include <vector>

namespace vantle::server {

std::vector<Route> data_routes(const ServerContext& ctx);

} // namespace vantle::server
