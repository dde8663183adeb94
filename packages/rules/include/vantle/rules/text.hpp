#pragma once

// Text helpers the rules need: trimming the blanks around titles, names and repeat rules. No locale and no
// library behind them, so every program that links the rules trims the same way.

#include <cstddef>
#include <string_view>

namespace vantle::rules::text {

// Which characters trim() takes off the ends. Two sets because both are part of what is stored and
// compared: titles, names and search text have always lost GLib's spaces, while repeat rules follow the
// Unicode White_Space property so that any blank pasted around a rule still reads.
enum class Blanks {
    // Tab, line feed, form feed, carriage return and the Unicode space, line and paragraph separators.
    Spaces,
    // The above plus vertical tab (U+000B) and next line (U+0085).
    WhiteSpace,
};

// The length in bytes of the blank of the set that starts at s[i], or 0 when none does (invalid UTF-8 is
// never a blank).
std::size_t blank_at(std::string_view s, std::size_t i, Blanks blanks = Blanks::Spaces);

// Removes blanks at both ends.
std::string_view trim(std::string_view s, Blanks blanks = Blanks::Spaces);

} // namespace vantle::rules::text
