#include "notify/day_end.hpp"

#include "vantle/rules/calendar.hpp"

#include <glib.h>

#include <memory>

namespace vantle::server {

std::optional<DayEndSettings> read_day_end(const nlohmann::json& settings) {
    if (!settings.is_object()) {
        return std::nullopt;
    }
    const auto it = settings.find("dayEnd");
    if (it == settings.end() || !it->is_object()) {
        return std::nullopt;
    }
    const auto& d = *it;
    if (!d.contains("on") || !d["on"].is_boolean() || !d["on"].get<bool>()) {
        return std::nullopt;
    }
    DayEndSettings s;
    if (d.contains("at") && d["at"].is_string()) {
        if (auto m = vantle::rules::calendar::parse_time_of_day(d["at"].get<std::string>())) {
            s.at_minutes = *m;
        }
    }
    if (d.contains("tz") && d["tz"].is_string() && !d["tz"].get<std::string>().empty()) {
        s.zone = d["tz"].get<std::string>();
    }
    if (d.contains("push") && d["push"].is_boolean()) {
        s.notify = d["push"].get<bool>();
    }
    if (d.contains("email") && d["email"].is_boolean()) {
        s.email = d["email"].get<bool>();
    }
    return s;
}

LocalMoment local_moment(std::int64_t unix_ms, const std::string& zone) {
    const std::unique_ptr<GTimeZone, decltype(&g_time_zone_unref)> tz(
        [&] {
            GTimeZone* named = g_time_zone_new_identifier(zone.c_str());
            return named != nullptr ? named : g_time_zone_new_utc();
        }(),
        g_time_zone_unref);
    const std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> utc(
        g_date_time_new_from_unix_utc(unix_ms / 1000), g_date_time_unref);
    const std::unique_ptr<GDateTime, decltype(&g_date_time_unref)> local(
        g_date_time_to_timezone(utc.get(), tz.get()), g_date_time_unref);
    const std::unique_ptr<gchar, decltype(&g_free)> day(g_date_time_format(local.get(), "%Y-%m-%d"), g_free);
    return {day.get(), g_date_time_get_hour(local.get()) * 60 + g_date_time_get_minute(local.get())};
}

bool day_end_due(const DayEndSettings& s, const LocalMoment& now) {
    return now.minutes >= s.at_minutes && now.minutes < s.at_minutes + kDayEndGraceMinutes;
}

} // namespace vantle::server
