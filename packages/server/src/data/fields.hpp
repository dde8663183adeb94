#pragma once

// Reading the fields of a JSON body: each reader answers whether the key was there, null, or a value, and
// remembers a message for every field that has the wrong type or form. Unknown keys are left alone (clients
// send whole records).

#include "api_error.hpp"
#include "vantle/rules/validate.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantle::server {

// A field of a body: missing (keep), null (clear) or a value (set).
template <typename T> struct Field {
    bool present = false;
    std::optional<T> value; // nullopt with present == true: an explicit null

    bool is_set() const { return present && value.has_value(); }
    bool is_null() const { return present && !value.has_value(); }
    // The value of a field that is_set(); callers ask first.
    const T& get() const { return *value; } // NOLINT(bugprone-unchecked-optional-access)
};

class Fields {
public:
    // A body that is not a JSON object fails as a whole.
    explicit Fields(const nlohmann::json& body);

    Field<std::string> text(const char* key);
    Field<std::string> day(const char* key);         // YYYY-MM-DD
    Field<std::string> instant(const char* key);     // RFC 3339, kept in the canonical "…T…mmmZ" form
    Field<std::string> time_of_day(const char* key); // HH:MM
    Field<std::int64_t> integer(const char* key);
    Field<double> number(const char* key);
    Field<bool> boolean(const char* key);
    Field<std::vector<std::string>> strings(const char* key);

    // A field that may not be null (a non-nullable record field): null is reported like a wrong type.
    template <typename T> Field<T> not_null(const char* key, Field<T> field, const char* expected) {
        if (field.is_null()) {
            fail(key, std::string("must be ") + expected);
        }
        return field;
    }

    void fail(const char* key, std::string message);
    bool ok() const { return m_fields.empty(); }
    // 400 with every field's message; the first one is the summary.
    ApiError error() const;
    // Throws error() when a field failed.
    void check() const;

private:
    const nlohmann::json* find(const char* key) const;

    const nlohmann::json& m_body;
    FieldErrors m_fields;
    std::string m_first;
};

// Throws a 400 for one field.
[[noreturn]] void fail_field(const char* key, const std::string& message);

// The value of a rule's check, or a 400 for the field with the rule's message.
template <typename T> T checked_field(const char* key, vantle::rules::Checked<T> result) {
    if (!result) {
        fail_field(key, result.error().message);
    }
    if constexpr (!std::is_void_v<T>) {
        return std::move(*result);
    }
}

} // namespace vantle::server
