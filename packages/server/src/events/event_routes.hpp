#pragma once

// GET /v1/events: the live stream of the signed-in user's changes (server-sent events).

#include "live_events.hpp"
#include "router.hpp"

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

namespace vantle::server {
class Connection;
}

namespace vantle::server::events {

// When the access token stops being valid: its expiry while its sign-in stands, else nothing.
std::optional<std::chrono::system_clock::time_point> access_token_expiry(Connection& conn,
                                                                         std::string_view token);

std::vector<Route> event_routes(LiveEvents& live);

} // namespace vantle::server::events
