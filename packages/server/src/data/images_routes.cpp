/*
 * Stores an uploaded picture as a database row and answers with a relative address built from its
 * new id. Owner, key and picture type are settled before a connection is asked for; create_once
 * then inserts the row and keeps the answer. The change is published after the database work has
 * returned.
 */
#include "data/images_routes.hpp"

#include "data/idempotency.hpp"
#include "data/now.hpp"
#include "data/route_support.hpp"
#include "picture_type.hpp"
#include "tokens.hpp"

namespace vantle::server {

using boost::asio::awaitable;

std::vector<Route> image_routes(const ServerContext& ctx) {
    // The handler captures the objects behind these references, not ctx, so the database and the
    // events must outlive the routes.
    Database& db = ctx.db;
    ChangeEvents& events = ctx.events;
    std::vector<Route> routes;

    routes.push_back(
        route(Method::Post, "/v1/images", Auth::Required, Body::Binary,
              [&db, &events](Request& req) -> awaitable<Response> {
                  const auto& owner = owner_of(req);
                  auto key = idempotency_key(req);
                  // The bytes decide, not the declared type: only these four are ever served back.
                  auto type = picture_type(req.body);
                  if (!type) {
                      throw ApiException(api_error::unsupported_media_type(
                          "Only PNG, JPEG, GIF or WebP pictures can be uploaded."));
                  }
                  auto creation = co_await db.run([&](Connection& c) {
                      return create_once(c, owner, key, [&](Connection& tx) {
                          // The id is made inside the function, so a second attempt by create_once
                          // gets its own id and an answer that names it.
                          const std::string id = new_uuid();
                          tx.exec("INSERT INTO images (id, owner_id, content_type, bytes, created_at) "
                                  "VALUES ($1, $2, $3, $4, $5)",
                                  {id, owner, std::string(*type),
                                   Blob{std::vector<std::uint8_t>(req.body.begin(), req.body.end())},
                                   now_millis()});
                          return json_answer({{"url", "/v1/images/" + id}}, 201);
                      });
                  });
                  // A replayed answer inserted no picture, so there is no change to announce.
                  if (!creation.replayed) {
                      publish_change(events, req);
                  }
                  co_return creation.response;
              }));

    return routes;
}

} // namespace vantle::server
