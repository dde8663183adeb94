#include "site_routes.hpp"

#include <atomic>
#include <chrono>
#include <memory>

namespace vantle::server {

namespace {

using Clock = std::chrono::steady_clock;

// Healthy means the database answered, not only that the process runs. A load balancer may ask many times a
// second; one answer from the database stands for this long, so those checks cost no trip to it.
constexpr auto kHealthFresh = std::chrono::seconds(1);

} // namespace

std::vector<Route> site_routes(const ServerContext& ctx) {
    auto last_answer = std::make_shared<std::atomic<Clock::rep>>(0);
    return {
        route(Method::Get, "/healthz", Auth::None, Body::None,
              [&db = ctx.db, last_answer](Request&) -> boost::asio::awaitable<Response> {
                  const auto now = Clock::now().time_since_epoch().count();
                  const auto fresh = std::chrono::duration_cast<Clock::duration>(kHealthFresh).count();
                  if (const auto last = last_answer->load(); last == 0 || now - last > fresh) {
                      co_await db.run([](Connection& c) { c.query("SELECT 1"); });
                      last_answer->store(Clock::now().time_since_epoch().count());
                  }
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
