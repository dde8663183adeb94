#include "data/fields.hpp"

#include "vantle/rules/calendar.hpp"

#include <cmath>

namespace vantle::server {

namespace calendar = vantle::rules::calendar;

Fields::Fields(const nlohmann::json& body) : m_body(body) {
    if (!body.is_object()) {
        throw ApiException(api_error::bad_request("The body must be a JSON object."));
    }
}

const nlohmann::json* Fields::find(const char* key) const {
    auto it = m_body.find(key);
    return it == m_body.end() ? nullptr : &*it;
}

void Fields::fail(const char* key, std::string message) {
    if (m_fields.contains(key)) {
        return;
    }
    if (m_first.empty()) {
        m_first = std::string(key) + " " + message;
    }
    m_fields.emplace(key, std::move(message));
}

ApiError Fields::error() const {
    return api_error::validation(m_first, m_fields);
}

void Fields::check() const {
    if (!ok()) {
        throw ApiException(error());
    }
}

Field<std::string> Fields::text(const char* key) {
    const auto* v = find(key);
    if (!v) {
        return {};
    }
    if (v->is_null()) {
        return {true, std::nullopt};
    }
    if (!v->is_string()) {
        fail(key, "must be a string");
        return {};
    }
    return {true, v->get<std::string>()};
}

Field<std::string> Fields::day(const char* key) {
    auto f = text(key);
    if (f.is_set() && !calendar::parse_date(f.get())) {
        fail(key, "must be a date written YYYY-MM-DD");
        return {};
    }
    return f;
}

Field<std::string> Fields::instant(const char* key) {
    auto f = text(key);
    if (!f.is_set()) {
        return f;
    }
    auto ms = calendar::parse_rfc3339(f.get());
    auto canonical = ms ? calendar::format_instant(*ms) : std::nullopt;
    if (!canonical) {
        fail(key, "must be a date and time such as 2025-03-01T09:30:00.000Z");
        return {};
    }
    return {true, std::move(canonical)};
}

Field<std::string> Fields::time_of_day(const char* key) {
    auto f = text(key);
    if (f.is_set() && !calendar::parse_time_of_day(f.get())) {
        fail(key, "must be a time of day written HH:MM");
        return {};
    }
    return f;
}

Field<std::int64_t> Fields::integer(const char* key) {
    const auto* v = find(key);
    if (!v) {
        return {};
    }
    if (v->is_null()) {
        return {true, std::nullopt};
    }
    // 3.0 is an integer to a browser; 3.5 is not.
    if (v->is_number_float()) {
        double d = v->get<double>();
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15) {
            return {true, static_cast<std::int64_t>(d)};
        }
    } else if (v->is_number_unsigned()) {
        if (v->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)) {
            return {true, v->get<std::int64_t>()};
        }
    } else if (v->is_number_integer()) {
        return {true, v->get<std::int64_t>()};
    }
    fail(key, "must be a whole number");
    return {};
}

Field<double> Fields::number(const char* key) {
    const auto* v = find(key);
    if (!v) {
        return {};
    }
    if (v->is_null()) {
        return {true, std::nullopt};
    }
    if (!v->is_number() || !std::isfinite(v->get<double>())) {
        fail(key, "must be a number");
        return {};
    }
    return {true, v->get<double>()};
}

Field<bool> Fields::boolean(const char* key) {
    const auto* v = find(key);
    if (!v) {
        return {};
    }
    if (v->is_null()) {
        return {true, std::nullopt};
    }
    if (!v->is_boolean()) {
        fail(key, "must be true or false");
        return {};
    }
    return {true, v->get<bool>()};
}

Field<std::vector<std::string>> Fields::strings(const char* key) {
    const auto* v = find(key);
    if (!v) {
        return {};
    }
    if (v->is_null()) {
        return {true, std::nullopt};
    }
    if (!v->is_array()) {
        fail(key, "must be an array of strings");
        return {};
    }
    std::vector<std::string> out;
    for (const auto& item : *v) {
        if (!item.is_string()) {
            fail(key, "must be an array of strings");
            return {};
        }
        out.push_back(item.get<std::string>());
    }
    return {true, std::move(out)};
}

void fail_field(const char* key, const std::string& message) {
    throw ApiException(api_error::validation(message, {{key, message}}));
}

} // namespace vantle::server
