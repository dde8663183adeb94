#pragma once

// Small text helpers shared by the store operations.

#include <string>
#include <string_view>

namespace vantle::core::text {

// Which characters trim() takes off the ends. Two sets because both are part of what is stored and
// compared: titles, names and search text have always lost GLib's spaces, while repeat rules follow the
// Unicode White_Space property so that any blank pasted around a rule still reads.
enum class Blanks {
    // Tab, line feed, form feed, carriage return and the Unicode space, line and paragraph separators.
    Spaces,
    // The above plus vertical tab (U+000B) and next line (U+0085).
    WhiteSpace,
};

// Removes blanks at both ends; invalid UTF-8 is never a blank.
std::string_view trim(std::string_view s, Blanks blanks = Blanks::Spaces);

// Full Unicode lower-casing.
std::string lower(std::string_view s);

// Lower-cases and drops every run of white space, "_" and "-": how project names are matched.
std::string normalise_name(std::string_view s);

// A random version-4 UUID, 36 lower-case characters.
std::string new_uuid();

} // namespace vantle::core::text
