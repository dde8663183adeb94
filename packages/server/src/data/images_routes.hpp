#pragma once

// POST /v1/images (a PNG, JPEG, GIF or WebP picture as the body) → {url}. The account routes serve the
// pictures at that address.

#include "context.hpp"
#include "router.hpp"

#include <vector>

namespace vantle::server {

std::vector<Route> image_routes(const ServerContext& ctx);

} // namespace vantle::server
