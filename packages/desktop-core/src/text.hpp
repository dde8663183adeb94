#pragma once

// Small text helpers shared by the store operations.

#include <string>
#include <string_view>

namespace vantle::core::text {

// Removes Unicode white space at both ends.
std::string_view trim(std::string_view s);

// Full Unicode lower-casing.
std::string lower(std::string_view s);

// Lower-cases and drops every run of white space, "_" and "-": how project names are matched.
std::string normalise_name(std::string_view s);

// A random version-4 UUID, 36 lower-case characters.
std::string new_uuid();

} // namespace vantle::core::text
