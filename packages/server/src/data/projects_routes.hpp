#pragma once

// GET/POST /v1/projects (?archived=true), PATCH/DELETE /v1/projects/{id}; GET /v1/sections,
// POST /v1/projects/{projectId}/sections, PATCH/DELETE /v1/sections/{id}.

#include "context.hpp"
#include "router.hpp"

#include <vector>

namespace vantle::server {

std::vector<Route> project_routes(const ServerContext& ctx);
std::vector<Route> section_routes(const ServerContext& ctx);

} // namespace vantle::server
