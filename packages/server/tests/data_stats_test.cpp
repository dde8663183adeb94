// GET /v1/stats over the real server: refusals of a bad window or zone, days counted in the
// named zone, and the record's counts.

#include "data_api.hpp"

#include <vantle/rules/calendar.hpp>

#include <chrono>

namespace vantle::server::testing {
namespace {

class StatsApi : public DataApiTest {};

// The UTC day n days from today, as YYYY-MM-DD.
std::string utc_day(int n) {
    using namespace std::chrono;
    const auto today = floor<days>(system_clock::now()).time_since_epoch().count();
    return vantle::rules::calendar::format_date(today + n);
}

Json with_count(const Json& days) {
    Json out = Json::array();
    for (const auto& d : days) {
        if (d["count"].get<int>() > 0) {
            out.push_back(d);
        }
    }
    return out;
}

TEST_P(StatsApi, RefusesABadWindowOrZone) {
    auto a = sign_up("ann");
    struct Case {
        const char* query;
        const char* code;
    };
    for (const auto& c : {Case{"", "invalid_days"}, Case{"?days=", "invalid_days"},
                          Case{"?days=0", "invalid_days"}, Case{"?days=-3", "invalid_days"},
                          Case{"?days=367", "invalid_days"}, Case{"?days=30x", "invalid_days"},
                          Case{"?days=1e2", "invalid_days"}, Case{"?days=99999999999", "invalid_days"},
                          Case{"?days=30&tz=Mars/Olympus_Mons", "unknown_time_zone"},
                          Case{"?days=30&tz=", "unknown_time_zone"},
                          Case{"?days=30&tz=%2Fetc%2Flocaltime", "unknown_time_zone"},
                          Case{"?days=30&tz=..%2F..%2Fetc%2Fpasswd", "unknown_time_zone"},
                          Case{"?days=30&tz=Europe%2F..%2F..%2Fetc", "unknown_time_zone"}}) {
        auto r = a.get(std::string("/v1/stats") + c.query);
        EXPECT_EQ(r.status, 400) << c.query << " " << r.body;
        EXPECT_EQ(r.json()["error"]["code"], c.code) << c.query;
    }
    EXPECT_EQ(a.get("/v1/stats?days=366&tz=Pacific/Kiritimati").status, 200);
    Account stranger = a;
    stranger.token = "not-a-token";
    EXPECT_EQ(stranger.get("/v1/stats?days=30&tz=UTC").status, 401);
}

TEST_P(StatsApi, CountsDaysInTheNamedZone) {
    auto a = sign_up("ann");
    // 02:00 UTC yesterday is the evening before in New York.
    auto t = a.create("/v1/tasks", {{"title", "late evening"}});
    ASSERT_EQ(
        a.patch("/v1/tasks/" + t["id"].get<std::string>(), {{"completedAt", utc_day(-1) + "T02:00:00.000Z"}})
            .status,
        200);
    auto utc = a.get("/v1/stats?days=14&tz=UTC").json();
    auto ny = a.get("/v1/stats?days=14&tz=America%2FNew_York").json();
    EXPECT_EQ(with_count(utc["completedByDay"]),
              Json::parse(R"([{"date":")" + utc_day(-1) + R"(","count":1}])"));
    EXPECT_EQ(with_count(ny["completedByDay"]),
              Json::parse(R"([{"date":")" + utc_day(-2) + R"(","count":1}])"));
    EXPECT_EQ(utc["completedByDay"].size(), 14U);
    EXPECT_EQ(utc["completedByDay"].back()["date"], utc_day(0));
}

TEST_P(StatsApi, CountsStreaksRatesAndProjects) {
    auto a = sign_up("ann");
    auto done = [&](const Json& fields, int day) {
        Json body = fields;
        body["title"] = "t";
        auto t = a.create("/v1/tasks", body);
        ASSERT_EQ(a.patch("/v1/tasks/" + t["id"].get<std::string>(),
                          {{"completedAt", utc_day(day) + "T00:00:00.000Z"}})
                      .status,
                  200);
    };
    auto work = a.create("/v1/projects", {{"name", "Work"}, {"color", "#ff0000"}});
    const std::string work_id = work["id"];
    done({{"dueDate", utc_day(0)}, {"projectId", work_id}}, 0); // on time
    done({{"dueDate", utc_day(-1)}}, 0);                        // late
    done(Json::object(), -1);                                   // undated
    done(Json::object(), -5);
    done(Json::object(), -6);
    done(Json::object(), -7);
    a.create("/v1/tasks", {{"title", "overdue"}, {"dueDate", "2000-01-01"}, {"projectId", work_id}});
    auto parent = a.create("/v1/tasks", {{"title", "parent"}, {"projectId", work_id}});
    a.create("/v1/tasks", {{"title", "sub"}, {"parentId", parent["id"]}, {"dueDate", "2000-01-01"}});

    auto s = a.get("/v1/stats?days=30&tz=UTC").json();
    EXPECT_EQ(s["streak"], 2);
    EXPECT_EQ(s["bestStreak"], 3);
    EXPECT_EQ(s["completedTotal"], 6);
    EXPECT_EQ(s["open"], 2) << "sub-tasks are not counted open";
    EXPECT_EQ(s["overdue"], 2) << "overdue sub-tasks are";
    EXPECT_DOUBLE_EQ(s["onTimeRate"].get<double>(), 0.5);
    ASSERT_EQ(s["byProject"].size(), 2U);
    EXPECT_EQ(s["byProject"][0]["projectId"], work_id);
    EXPECT_EQ(s["byProject"][0]["open"], 2);
    EXPECT_EQ(s["byProject"][0]["done"], 1);
    EXPECT_EQ(s["byProject"][0]["color"], "#ff0000");
    EXPECT_EQ(s["byProject"][1]["projectId"], a.inbox_id);
    EXPECT_EQ(s["byProject"][1]["open"], 0);
    EXPECT_EQ(s["byProject"][1]["done"], 5);

    auto other = sign_up("bob");
    auto empty = other.get("/v1/stats?days=7&tz=UTC").json();
    EXPECT_EQ(empty["completedTotal"], 0) << "another person's tasks are not counted";
    EXPECT_EQ(empty["byProject"], Json::array());
    EXPECT_EQ(empty["onTimeRate"], 0);
}

VANTLE_DATA_BACKENDS(StatsApi);

} // namespace
} // namespace vantle::server::testing
