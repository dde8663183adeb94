#pragma once

// GET/POST /v1/tasks/{id}/attachments (a form with the field "file", at most 10 MiB), GET and DELETE
// /v1/attachments/{id}.

#include "context.hpp"
#include "router.hpp"

#include <vector>

namespace vantle::server {

std::vector<Route> attachment_routes(const ServerContext& ctx);

} // namespace vantle::server
