#include "text.hpp"

#include <glib.h>
#include <uuid/uuid.h>

#include <memory>

namespace vantle::core::text {
namespace {

struct GFreeDeleter {
    void operator()(char* p) const { g_free(p); }
};

bool is_blank(gunichar c, Blanks blanks) {
    return g_unichar_isspace(c) || (blanks == Blanks::WhiteSpace && (c == 0x0B || c == 0x85));
}

// Whether a valid character of the set starts at s[i]; `len` gets its length in bytes.
bool is_blank_at(std::string_view s, std::size_t i, std::size_t& len, Blanks blanks = Blanks::Spaces) {
    const char* p = s.data() + i;
    gunichar c = g_utf8_get_char_validated(p, static_cast<gssize>(s.size() - i));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
        return false;
    }
    len = static_cast<std::size_t>(g_utf8_next_char(p) - p);
    return is_blank(c, blanks);
}

} // namespace

std::string_view trim(std::string_view s, Blanks blanks) {
    std::size_t start = 0;
    std::size_t len = 0;
    while (start < s.size() && is_blank_at(s, start, len, blanks)) {
        start += len;
    }
    std::size_t end = s.size();
    while (end > start) {
        // Step back to the start of the last character.
        std::size_t k = end - 1;
        while (k > start && (static_cast<unsigned char>(s[k]) & 0xC0) == 0x80) {
            --k;
        }
        if (!is_blank_at(s, k, len, blanks) || k + len != end) {
            break;
        }
        end = k;
    }
    return s.substr(start, end - start);
}

std::string lower(std::string_view s) {
    bool ascii = true;
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        std::string out(s);
        for (char& c : out) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        return out;
    }
    std::unique_ptr<char, GFreeDeleter> low(g_utf8_strdown(s.data(), static_cast<gssize>(s.size())));
    return low ? std::string(low.get()) : std::string(s);
}

std::string normalise_name(std::string_view s) {
    std::string low = lower(s);
    std::string out;
    out.reserve(low.size());
    std::size_t i = 0;
    std::size_t len = 0;
    while (i < low.size()) {
        if (low[i] == '_' || low[i] == '-') {
            ++i;
        } else if (is_blank_at(low, i, len)) {
            i += len;
        } else {
            out.push_back(low[i]);
            ++i;
        }
    }
    return out;
}

std::string new_uuid() {
    uuid_t raw;
    uuid_generate_random(raw);
    char buf[37];
    uuid_unparse_lower(raw, buf);
    return buf;
}

} // namespace vantle::core::text
