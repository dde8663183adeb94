#include "site_routes.hpp"

namespace vantle::server {

std::vector<Route> site_routes(const ServerContext& ctx) {
    return {
        route(Method::Get, "/healthz", Auth::None, Body::None,
              [&db = ctx.db](Request&) -> boost::asio::awaitable<Response> {
                  // Healthy means the database answers, not only that the process runs.
                  co_await db.run([](Connection& c) { c.query("SELECT 1"); });
                  co_return Response::json({{"ok", true}});
              }),
        // Every feature is on and there is no maintenance or announcement: this server has no switches for
        // them yet, and an absent switch means "on" to the client.
        route(Method::Get, "/v1/site", Auth::None, Body::None, sync_handler([](Request&) {
                  return Response::json({
                      {"features", nlohmann::json::object()},
                      {"maintenance", {{"on", false}, {"message", ""}}},
                      {"announcement", {{"on", false}, {"text", ""}, {"where", ""}, {"tone", ""}}},
                  });
              })),
    };
}

} // namespace vantle::server
