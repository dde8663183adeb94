#pragma once

// GET/POST /v1/notes, PATCH/DELETE /v1/notes/{id}.

#include "context.hpp"
#include "router.hpp"

#include <vector>

namespace vantle::server {

std::vector<Route> note_routes(const ServerContext& ctx);

} // namespace vantle::server
