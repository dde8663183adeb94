#include "data/sync_routes.hpp"

#include "data/fields.hpp"
#include "data/goal_repository.hpp"
#include "data/note_repository.hpp"
#include "data/now.hpp"
#include "data/project_repository.hpp"
#include "data/route_support.hpp"
#include "data/task_repository.hpp"
#include "notify/notifications.hpp"

namespace vantle::server {
namespace {

using boost::asio::awaitable;
using Json = nlohmann::ordered_json;

constexpr int kNotificationPage = 100;

Json notifications_of(Connection& c, const std::string& owner) {
    auto items = Json::array();
    for (const auto& row : c.query(Sql(std::string("SELECT ") + kNotificationColumns +
                                       " FROM notifications WHERE owner_id = $1 ORDER BY id DESC LIMIT $2"),
                                   {owner, std::int64_t{kNotificationPage}})
                               .rows) {
        items.push_back(notification_item(row));
    }
    auto unread =
        c.query_one("SELECT COUNT(*) FROM notifications WHERE owner_id = $1 AND read_at IS NULL", {owner});
    return {{"items", items}, {"unread", unread ? unread->int64(0) : 0}};
}

Json settings_of(Connection& c, const std::string& owner) {
    auto row = c.query_one("SELECT settings FROM user_settings WHERE user_id = $1", {owner});
    auto settings = row ? Json::parse(row->text(0), nullptr, false) : Json::object();
    return settings.is_object() ? settings : Json::object();
}

} // namespace

std::vector<Route> notification_routes(const ServerContext& ctx) {
    Database& db = ctx.db;
    ChangeEvents& events = ctx.events;
    std::vector<Route> routes;

    routes.push_back(route(Method::Get, "/v1/notifications", Auth::Required, Body::None,
                           [&db](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               auto list =
                                   co_await db.run([&](Connection& c) { return notifications_of(c, owner); });
                               co_return json_answer(list);
                           }));

    routes.push_back(
        route(Method::Post, "/v1/notifications/read", Auth::Required, Body::Json,
              [&db, &events](Request& req) -> awaitable<Response> {
                  const auto& owner = owner_of(req);
                  Fields f(req.json);
                  auto all = f.boolean("all");
                  std::vector<std::int64_t> ids;
                  if (auto it = req.json.find("ids"); it != req.json.end()) {
                      bool readable = it->is_array();
                      for (const auto& v : readable ? *it : nlohmann::json::array()) {
                          readable = readable && v.is_number_integer();
                          if (readable) {
                              ids.push_back(v.get<std::int64_t>());
                          }
                      }
                      if (!readable) {
                          f.fail("ids", "must be an array of notification ids");
                      }
                  }
                  if (!all.value.value_or(false) && req.json.find("ids") == req.json.end()) {
                      f.fail("ids", "give \"all\": true or the ids to mark read");
                  }
                  f.check();
                  const bool every = all.value.value_or(false);
                  co_await db.run([&](Connection& c) {
                      c.with_transaction([&](Connection& tx) {
                          const std::string now = now_instant();
                          if (every) {
                              tx.exec("UPDATE notifications SET read_at = $2 WHERE owner_id = $1 AND "
                                      "read_at IS NULL",
                                      {owner, now});
                              return;
                          }
                          for (auto id : ids) {
                              tx.exec("UPDATE notifications SET read_at = $2 WHERE owner_id = $1 AND "
                                      "read_at IS NULL AND id = $3",
                                      {owner, now, id});
                          }
                      });
                  });
                  ChangeEvent e;
                  e.type = "notifications_read";
                  e.origin = req.instance;
                  e.actor_id = owner;
                  events.publish(owner, e);
                  co_return Response::no_content();
              }));
    return routes;
}

std::vector<Route> sync_routes(const ServerContext& ctx) {
    Database& db = ctx.db;
    std::vector<Route> routes;
    routes.push_back(route(
        Method::Get, "/v1/sync", Auth::Required, Body::None, [&db](Request& req) -> awaitable<Response> {
            const auto& owner = owner_of(req);
            // One transaction: the lists are one moment's state, never a task whose project is not yet
            // listed.
            auto state = co_await db.run([&](Connection& c) {
                return c.with_transaction([&](Connection& tx) {
                    return Json{{"tasks", to_json_array(task_repository::list(tx, owner))},
                                {"projects", to_json_array(project_repository::list(
                                                 tx, owner, project_repository::Shelf::Active))},
                                {"sections", to_json_array(section_repository::list(tx, owner))},
                                {"settings", settings_of(tx, owner)},
                                {"goals", goal_repository::book(tx, owner)},
                                {"notes", to_json_array(note_repository::list(tx, owner))}};
                });
            });
            co_return json_answer(state);
        }));
    return routes;
}

} // namespace vantle::server
