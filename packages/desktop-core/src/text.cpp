/*
 * Prepares text for matching and makes row ids: lower-casing handles plain ASCII itself and leaves
 * the rest to GLib, and name matching builds on it before dropping separators.
 */
#include "text.hpp"

#include <glib.h>
#include <uuid/uuid.h>

#include <memory>

namespace vantle::core::text {
namespace {

struct GFreeDeleter {
    void operator()(char* p) const { g_free(p); }
};

} // namespace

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
    // The length is passed because a view need not end in NUL; the result is a new GLib buffer,
    // which may differ in byte length and is freed by the deleter.
    std::unique_ptr<char, GFreeDeleter> low(g_utf8_strdown(s.data(), static_cast<gssize>(s.size())));
    return low ? std::string(low.get()) : std::string(s);
}

// "My_Side - Project" becomes "mysideproject"; a name of separators alone becomes empty.
std::string normalise_name(std::string_view s) {
    std::string low = lower(s);
    std::string out;
    out.reserve(low.size());
    std::size_t i = 0;
    while (i < low.size()) {
        if (low[i] == '_' || low[i] == '-') {
            ++i;
        } else if (const std::size_t len = rules::text::blank_at(low, i); len > 0) {
            // A blank can span several bytes, so its whole length is skipped.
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
    // 36 characters plus the closing NUL.
    char buf[37];
    uuid_unparse_lower(raw, buf);
    return buf;
}

} // namespace vantle::core::text
