#include "vantle/rules/text.hpp"

#include <array>

namespace vantle::rules::text {
namespace {

// The UTF-8 forms of the blanks: GLib's spaces (the Unicode categories Zs, Zl and Zp plus tab, line feed,
// form feed and carriage return), then the two the White_Space property adds. A blank's encoding is fixed,
// so matching its bytes is the same as decoding and testing the character.
constexpr std::array<std::string_view, 25> kSpaces{
    "\t",     "\n",     "\f",     "\r",     " ",      "\u00A0", "\u1680", "\u2000", "\u2001",
    "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
    "\u2028", "\u2029", "\u202F", "\u205F", "\u3000", "\v",     "\u0085",
};
constexpr std::size_t kSpacesOnly = 23;

} // namespace

std::size_t blank_at(std::string_view s, std::size_t i, Blanks blanks) {
    const std::string_view rest = s.substr(i);
    const std::size_t count = blanks == Blanks::WhiteSpace ? kSpaces.size() : kSpacesOnly;
    for (std::size_t k = 0; k < count; ++k) {
        if (rest.starts_with(kSpaces[k])) {
            return kSpaces[k].size();
        }
    }
    return 0;
}

std::string_view trim(std::string_view s, Blanks blanks) {
    std::size_t start = 0;
    while (start < s.size()) {
        const std::size_t len = blank_at(s, start, blanks);
        if (len == 0) {
            break;
        }
        start += len;
    }
    std::size_t end = s.size();
    while (end > start) {
        // Step back to the start of the last character.
        std::size_t k = end - 1;
        while (k > start && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) {
            --k;
        }
        const std::size_t len = blank_at(s, k, blanks);
        if (len == 0 || k + len != end) {
            break;
        }
        end = k;
    }
    return s.substr(start, end - start);
}

} // namespace vantle::rules::text
