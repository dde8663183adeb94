#include "data/stats_routes.hpp"

#include "data/now.hpp"
#include "data/project_repository.hpp"
#include "data/route_support.hpp"
#include "data/stats.hpp"

#include <charconv>

namespace vantle::server {
namespace {

using boost::asio::awaitable;

// The longest window the view asks for is 90 days; a year leaves room without letting one
// request build an unbounded answer.
constexpr int kMaxDays = 366;

int days_of(const Request& req) {
    auto text = req.query_value("days");
    int days = 0;
    const bool whole =
        text && !text->empty() &&
        std::from_chars(text->data(), text->data() + text->size(), days).ptr == text->data() + text->size();
    if (!whole || days < 1 || days > kMaxDays) {
        throw ApiException(
            api_error::bad_request("days must be a whole number from 1 to 366.", "invalid_days"));
    }
    return days;
}

} // namespace

std::vector<Route> stats_routes(const ServerContext& ctx) {
    Database& db = ctx.db;
    std::vector<Route> routes;
    routes.push_back(route(
        Method::Get, "/v1/stats", Auth::Required, Body::None, [&db](Request& req) -> awaitable<Response> {
            const auto& owner = owner_of(req);
            const int days = days_of(req);
            const std::string zone_name(req.query_value("tz").value_or("UTC"));
            auto zone = ZoneDays::named(zone_name);
            if (!zone) {
                throw ApiException(
                    api_error::bad_request("Unknown time zone: " + zone_name, "unknown_time_zone"));
            }
            auto record = co_await db.run([&](Connection& c) {
                std::vector<StatsProject> projects;
                for (auto& p : project_repository::list(c, owner, project_repository::Shelf::Active)) {
                    projects.push_back({std::move(p.id), std::move(p.name), std::move(p.color)});
                }
                const auto tasks = stats_tasks(c, owner);
                return compute_stats(tasks, projects, days, zone->day_of(now_millis()), *zone);
            });
            co_return json_answer(record);
        }));
    return routes;
}

} // namespace vantle::server
