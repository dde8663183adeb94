#pragma once

// Small text helpers shared by the store operations. Trimming is one of the record rules and lives there.

#include "vantle/rules/text.hpp"

#include <string>
#include <string_view>

namespace vantle::core::text {

using rules::text::Blanks;
using rules::text::trim;

// Full Unicode lower-casing.
std::string lower(std::string_view s);

// Lower-cases and drops every run of white space, "_" and "-": how project names are matched.
std::string normalise_name(std::string_view s);

// A random version-4 UUID, 36 lower-case characters.
std::string new_uuid();

} // namespace vantle::core::text
