#include "data/tasks_routes.hpp"

#include "data/idempotency.hpp"
#include "data/project_repository.hpp"
#include "data/route_support.hpp"
#include "data/task_ops.hpp"
#include "data/task_repository.hpp"
#include "data/task_search.hpp"

namespace vantle::server {

using boost::asio::awaitable;

std::vector<Route> task_routes(const ServerContext& ctx) {
    Database& db = ctx.db;
    ChangeEvents& events = ctx.events;
    std::vector<Route> routes;

    routes.push_back(route(
        Method::Get, "/v1/tasks", Auth::Required, Body::None, [&db](Request& req) -> awaitable<Response> {
            const auto& owner = owner_of(req);
            auto tasks = co_await db.run([&](Connection& c) { return task_repository::list(c, owner); });
            co_return json_answer(to_json_array(tasks));
        }));

    routes.push_back(route(Method::Get, "/v1/tasks/{id}", Auth::Required, Body::None,
                           [&db](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               auto task = co_await db.run([&](Connection& c) {
                                   return task_repository::find(c, owner, req.param("id"));
                               });
                               if (!task) {
                                   not_found("Task");
                               }
                               co_return json_answer(to_json(*task));
                           }));

    routes.push_back(route(Method::Post, "/v1/tasks", Auth::Required, Body::Json,
                           [&db, &events](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               auto key = idempotency_key(req);
                               std::optional<TaskRecord> made;
                               auto creation = co_await db.run([&](Connection& c) {
                                   return create_once(c, owner, key, [&](Connection& tx) {
                                       made = task_ops::create(tx, owner, req.json);
                                       return json_answer(to_json(*made), 201);
                                   });
                               });
                               if (!creation.replayed && made) {
                                   publish_change(events, req, made->id, made->project_id);
                               }
                               co_return creation.response;
                           }));

    routes.push_back(route(Method::Patch, "/v1/tasks/{id}", Auth::Required, Body::Json,
                           [&db, &events](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               auto patched = co_await db.run([&](Connection& c) {
                                   return c.with_transaction([&](Connection& tx) {
                                       return task_ops::patch(tx, owner, req.param("id"), req.json);
                                   });
                               });
                               publish_change(events, req, patched.task.id, patched.task.project_id);
                               co_return json_answer(to_json(patched.task));
                           }));

    routes.push_back(route(Method::Delete, "/v1/tasks/{id}", Auth::Required, Body::None,
                           [&db, &events](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               const auto& id = req.param("id");
                               auto task = co_await db.run([&](Connection& c) {
                                   return c.with_transaction([&](Connection& tx) {
                                       auto found = task_repository::find(tx, owner, id);
                                       if (found) {
                                           task_repository::remove(tx, owner, id);
                                       }
                                       return found;
                                   });
                               });
                               if (!task) {
                                   not_found("Task");
                               }
                               publish_change(events, req, task->id, task->project_id);
                               co_return Response::no_content();
                           }));

    routes.push_back(route(
        Method::Get, "/v1/search", Auth::Required, Body::None, [&db](Request& req) -> awaitable<Response> {
            const auto& owner = owner_of(req);
            const std::string query(req.query_value("q").value_or(""));
            auto found = co_await db.run([&](Connection& c) {
                std::vector<std::pair<std::string, std::string>> projects;
                for (auto shelf : {project_repository::Shelf::Active, project_repository::Shelf::Archived}) {
                    for (auto& p : project_repository::list(c, owner, shelf)) {
                        projects.emplace_back(std::move(p.id), std::move(p.name));
                    }
                }
                return search_tasks(task_repository::list(c, owner), projects, query);
            });
            co_return json_answer(to_json_array(found));
        }));

    return routes;
}

} // namespace vantle::server
