#include "data/projects_routes.hpp"

#include "data/idempotency.hpp"
#include "data/project_ops.hpp"
#include "data/project_repository.hpp"
#include "data/route_support.hpp"

namespace vantle::server {

using boost::asio::awaitable;

std::vector<Route> project_routes(const ServerContext& ctx) {
    Database& db = ctx.db;
    ChangeEvents& events = ctx.events;
    std::vector<Route> routes;

    routes.push_back(route(
        Method::Get, "/v1/projects", Auth::Required, Body::None, [&db](Request& req) -> awaitable<Response> {
            const auto& owner = owner_of(req);
            const auto shelf = req.query_value("archived") == "true" ? project_repository::Shelf::Archived
                                                                     : project_repository::Shelf::Active;
            auto projects =
                co_await db.run([&](Connection& c) { return project_repository::list(c, owner, shelf); });
            co_return json_answer(to_json_array(projects));
        }));

    routes.push_back(route(Method::Post, "/v1/projects", Auth::Required, Body::Json,
                           [&db, &events](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               auto key = idempotency_key(req);
                               std::optional<std::string> made;
                               auto creation = co_await db.run([&](Connection& c) {
                                   return create_once(c, owner, key, [&](Connection& tx) {
                                       auto p = project_ops::create(tx, owner, req.json);
                                       made = p.id;
                                       return json_answer(to_json(p), 201);
                                   });
                               });
                               if (!creation.replayed && made) {
                                   publish_change(events, req, std::nullopt, made);
                               }
                               co_return creation.response;
                           }));

    routes.push_back(route(Method::Patch, "/v1/projects/{id}", Auth::Required, Body::Json,
                           [&db, &events](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               auto p = co_await db.run([&](Connection& c) {
                                   return c.with_transaction([&](Connection& tx) {
                                       return project_ops::patch(tx, owner, req.param("id"), req.json);
                                   });
                               });
                               publish_change(events, req, std::nullopt, p.id);
                               co_return json_answer(to_json(p));
                           }));

    routes.push_back(route(Method::Delete, "/v1/projects/{id}", Auth::Required, Body::None,
                           [&db, &events](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               co_await db.run([&](Connection& c) {
                                   c.with_transaction([&](Connection& tx) {
                                       project_ops::remove(tx, owner, req.param("id"));
                                   });
                               });
                               publish_change(events, req, std::nullopt, req.param("id"));
                               co_return Response::no_content();
                           }));
    return routes;
}

std::vector<Route> section_routes(const ServerContext& ctx) {
    Database& db = ctx.db;
    ChangeEvents& events = ctx.events;
    std::vector<Route> routes;

    routes.push_back(route(
        Method::Get, "/v1/sections", Auth::Required, Body::None, [&db](Request& req) -> awaitable<Response> {
            const auto& owner = owner_of(req);
            auto sections =
                co_await db.run([&](Connection& c) { return section_repository::list(c, owner); });
            co_return json_answer(to_json_array(sections));
        }));

    routes.push_back(route(Method::Post, "/v1/projects/{projectId}/sections", Auth::Required, Body::Json,
                           [&db, &events](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               auto key = idempotency_key(req);
                               bool made = false;
                               auto creation = co_await db.run([&](Connection& c) {
                                   return create_once(c, owner, key, [&](Connection& tx) {
                                       auto s = project_ops::create_section(tx, owner, req.param("projectId"),
                                                                            req.json);
                                       made = true;
                                       return json_answer(to_json(s), 201);
                                   });
                               });
                               if (!creation.replayed && made) {
                                   publish_change(events, req, std::nullopt, req.param("projectId"));
                               }
                               co_return creation.response;
                           }));

    routes.push_back(route(Method::Patch, "/v1/sections/{id}", Auth::Required, Body::Json,
                           [&db, &events](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               auto s = co_await db.run([&](Connection& c) {
                                   return c.with_transaction([&](Connection& tx) {
                                       return project_ops::patch_section(tx, owner, req.param("id"),
                                                                         req.json);
                                   });
                               });
                               publish_change(events, req, std::nullopt, s.project_id);
                               co_return json_answer(to_json(s));
                           }));

    routes.push_back(route(Method::Delete, "/v1/sections/{id}", Auth::Required, Body::None,
                           [&db, &events](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               auto section = co_await db.run([&](Connection& c) {
                                   return c.with_transaction([&](Connection& tx) {
                                       auto found = section_repository::find(tx, owner, req.param("id"));
                                       if (found) {
                                           section_repository::remove(tx, owner, found->id);
                                       }
                                       return found;
                                   });
                               });
                               if (!section) {
                                   not_found("Section");
                               }
                               publish_change(events, req, std::nullopt, section->project_id);
                               co_return Response::no_content();
                           }));
    return routes;
}

} // namespace vantle::server
