#pragma once

// The end-of-day check-in's settings ("dayEnd" of a person's settings) and the local day and time they
// are read in.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace vantle::server {

struct DayEndSettings {
    int at_minutes = 18 * 60; // "at", HH:MM
    std::string zone = "UTC"; // "tz", an IANA name
    bool notify = true;       // "push": a notification (and so a pushed message)
    bool email = true;
};

// Nothing when the check-in is off or the settings do not hold it; unreadable keys take their defaults.
std::optional<DayEndSettings> read_day_end(const nlohmann::json& settings);

struct LocalMoment {
    std::string day; // YYYY-MM-DD
    int minutes = 0; // after local midnight
};

// The moment in the named zone; an unknown name reads as UTC.
LocalMoment local_moment(std::int64_t unix_ms, const std::string& zone);

// How late a check-in may still go out after its time (the server was down, or the time was just set).
constexpr int kDayEndGraceMinutes = 120;

// Whether the check-in is due at this local moment: at or after its time, within the grace.
bool day_end_due(const DayEndSettings& s, const LocalMoment& now);

} // namespace vantle::server
