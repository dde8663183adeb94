#include "data/goals_routes.hpp"

#include "data/fields.hpp"
#include "data/goal_repository.hpp"
#include "data/idempotency.hpp"
#include "data/now.hpp"
#include "data/route_support.hpp"
#include "tokens.hpp"
#include "vantle/rules/calendar.hpp"
#include "vantle/rules/text.hpp"

namespace vantle::server {
namespace {

using boost::asio::awaitable;

constexpr std::int64_t kEveryDay = 127;

// The fields a goal's body may set; shared by creation and patch.
struct GoalFields {
    Field<std::string> title, kind, remind_at;
    Field<std::int64_t> target, days, position;
    Field<bool> archived;

    explicit GoalFields(const nlohmann::json& body) {
        Fields f(body);
        title = f.not_null("title", f.text("title"), "a string");
        kind = f.not_null("kind", f.text("kind"), "\"check\" or \"count\"");
        target = f.not_null("target", f.integer("target"), "a whole number");
        days = f.not_null("days", f.integer("days"), "a whole number");
        remind_at = f.time_of_day("remindAt");
        position = f.not_null("position", f.integer("position"), "a whole number");
        archived = f.not_null("archived", f.boolean("archived"), "true or false");
        if (kind.is_set() && kind.get() != "check" && kind.get() != "count") {
            f.fail("kind", "must be \"check\" or \"count\"");
        }
        // A goal is due on at least one weekday: bit 0 Monday to bit 6 Sunday.
        if (days.is_set() && (days.get() < 1 || days.get() > kEveryDay)) {
            f.fail("days", "must be a set of weekdays from 1 to 127");
        }
        f.check();
    }

    void apply(GoalRecord& g) const {
        if (title.is_set()) {
            g.title = std::string(vantle::rules::text::trim(title.get()));
        }
        if (kind.is_set()) {
            g.kind = kind.get();
        }
        if (target.is_set()) {
            g.target = target.get();
        }
        if (days.is_set()) {
            g.days = days.get();
        }
        if (remind_at.present) {
            g.remind_at = remind_at.value;
        }
        if (position.is_set()) {
            g.position = position.get();
        }
        if (archived.is_set()) {
            g.archived = archived.get();
        }
        // A "check" goal is done once a day; a "count" goal needs at least one.
        g.target = g.kind == "check" ? 1 : std::max<std::int64_t>(1, g.target);
    }
};

} // namespace

std::vector<Route> goal_routes(const ServerContext& ctx) {
    Database& db = ctx.db;
    ChangeEvents& events = ctx.events;
    std::vector<Route> routes;

    routes.push_back(route(
        Method::Get, "/v1/goals", Auth::Required, Body::None, [&db](Request& req) -> awaitable<Response> {
            const auto& owner = owner_of(req);
            auto book = co_await db.run([&](Connection& c) { return goal_repository::book(c, owner); });
            co_return json_answer(book);
        }));

    routes.push_back(route(Method::Post, "/v1/goals", Auth::Required, Body::Json,
                           [&db, &events](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               auto key = idempotency_key(req);
                               const GoalFields fields(req.json);
                               auto creation = co_await db.run([&](Connection& c) {
                                   return create_once(c, owner, key, [&](Connection& tx) {
                                       GoalRecord g;
                                       g.id = new_uuid();
                                       g.position = goal_repository::next_position(tx, owner);
                                       g.created_at = now_instant();
                                       g.updated_at = g.created_at;
                                       g.days = kEveryDay;
                                       fields.apply(g);
                                       goal_repository::insert(tx, owner, g);
                                       return json_answer(to_json(g), 201);
                                   });
                               });
                               if (!creation.replayed) {
                                   publish_change(events, req);
                               }
                               co_return creation.response;
                           }));

    routes.push_back(route(Method::Patch, "/v1/goals/{id}", Auth::Required, Body::Json,
                           [&db, &events](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               const GoalFields fields(req.json);
                               auto goal = co_await db.run([&](Connection& c) {
                                   return c.with_transaction([&](Connection& tx) {
                                       auto g = goal_repository::find(tx, owner, req.param("id"));
                                       if (g) {
                                           fields.apply(*g);
                                           g->updated_at = now_instant();
                                           goal_repository::update(tx, owner, *g);
                                       }
                                       return g;
                                   });
                               });
                               if (!goal) {
                                   not_found("Goal");
                               }
                               publish_change(events, req);
                               co_return json_answer(to_json(*goal));
                           }));

    routes.push_back(route(Method::Delete, "/v1/goals/{id}", Auth::Required, Body::None,
                           [&db, &events](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               bool removed = co_await db.run([&](Connection& c) {
                                   return goal_repository::remove(c, owner, req.param("id"));
                               });
                               if (!removed) {
                                   not_found("Goal");
                               }
                               publish_change(events, req);
                               co_return Response::no_content();
                           }));

    routes.push_back(route(Method::Put, "/v1/goals/{id}/checks/{day}", Auth::Required, Body::Json,
                           [&db, &events](Request& req) -> awaitable<Response> {
                               const auto& owner = owner_of(req);
                               const std::string& day = req.param("day");
                               if (!vantle::rules::calendar::parse_date(day)) {
                                   fail_field("day", "day must be a date written YYYY-MM-DD");
                               }
                               Fields f(req.json);
                               auto count = f.integer("count");
                               if (!count.is_set()) {
                                   f.fail("count", "must be a whole number");
                               }
                               f.check();
                               bool found = co_await db.run([&](Connection& c) {
                                   return c.with_transaction([&](Connection& tx) {
                                       if (!goal_repository::find(tx, owner, req.param("id"))) {
                                           return false;
                                       }
                                       goal_repository::set_check(tx, owner, req.param("id"), day,
                                                                  count.get());
                                       return true;
                                   });
                               });
                               if (!found) {
                                   not_found("Goal");
                               }
                               publish_change(events, req);
                               co_return Response::no_content();
                           }));
    return routes;
}

} // namespace vantle::server
