#pragma once

// What the sign-in screens send, read and checked: every refusal names the field it belongs to, with the
// message the screen shows under that field.

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vantle::server {

inline constexpr std::size_t kPasswordMinLength = 8;    // characters
inline constexpr std::size_t kPasswordMaxLength = 1024; // characters; bounds the hashing work of one request
inline constexpr std::size_t kNameMaxLength = 100;      // characters
inline constexpr std::size_t kEmailMaxBytes = 254;

// Trimmed, with ASCII letters lower-cased: one address, one account, however it is typed.
std::string normalize_email(std::string_view email);

// A field's message, or nothing when the value is acceptable. The email is the normalised one; the name
// is the trimmed one.
std::optional<std::string> email_problem(std::string_view email);
std::optional<std::string> password_problem(std::string_view password);
std::optional<std::string> name_problem(std::string_view name);

// A string member of a JSON object; an absent member or one of another type reads as empty, so the field
// check then names it.
std::string string_field(const nlohmann::json& body, const char* key);

// Trims blanks (space, tab, line ends) from both ends.
std::string trim_text(std::string_view text);

} // namespace vantle::server
