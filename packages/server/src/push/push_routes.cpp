#include "push/push_routes.hpp"

#include "data/fields.hpp"
#include "data/now.hpp"
#include "data/route_support.hpp"
#include "push/push_store.hpp"

namespace vantle::server {

using boost::asio::awaitable;

std::vector<Route> push_routes(const ServerContext& ctx) {
    Database& db = ctx.db;
    const bool allow_http_loopback = ctx.config.push_http_loopback;
    std::vector<Route> routes;

    routes.push_back(route(Method::Get, "/v1/push/key", Auth::Required, Body::None,
                           [&db](Request& /*req*/) -> awaitable<Response> {
                               auto keys = co_await db.run([](Connection& c) { return push::vapid_keys(c); });
                               co_return json_answer({{"publicKey", keys.public_key}});
                           }));

    routes.push_back(route(
        Method::Post, "/v1/push/subscribe", Auth::Required, Body::Json,
        [&db, allow_http_loopback](Request& req) -> awaitable<Response> {
            const auto& owner = owner_of(req);
            auto sub = push::read_subscription(req.json, allow_http_loopback);
            if (!sub) {
                const auto& p = sub.error();
                throw ApiException(api_error::validation(p.field + " " + p.message, {{p.field, p.message}}));
            }
            co_await db.run([&](Connection& c) { push::save_subscription(c, owner, *sub, now_instant()); });
            co_return Response::no_content();
        }));

    routes.push_back(route(Method::Post, "/v1/push/unsubscribe", Auth::Required, Body::Json,
                           [&db](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               Fields f(req.json);
                               auto endpoint = f.not_null("endpoint", f.text("endpoint"), "a text");
                               if (!endpoint.present) {
                                   f.fail("endpoint", "is required");
                               }
                               f.check();
                               co_await db.run([&](Connection& c) {
                                   push::remove_subscription(c, owner, endpoint.get());
                               });
                               co_return Response::no_content();
                           }));
    return routes;
}

} // namespace vantle::server
