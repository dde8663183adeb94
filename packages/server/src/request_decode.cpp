#include "request_decode.hpp"

#include <algorithm>
#include <cctype>

namespace vantle::server {
namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

ApiError bad_path() {
    return api_error::bad_request("The address is not valid.", "bad_path");
}

} // namespace

Target split_target(std::string_view target) {
    const auto q = target.find('?');
    if (q == std::string_view::npos) {
        return {target, {}};
    }
    return {target.substr(0, q), target.substr(q + 1)};
}

std::expected<std::string, ApiError> percent_decode(std::string_view text, bool form) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) {
                return std::unexpected(
                    api_error::bad_request("The address has a broken %-escape.", "bad_escape"));
            }
            const int hi = hex_value(text[i + 1]);
            const int lo = hex_value(text[i + 2]);
            if (hi < 0 || lo < 0) {
                return std::unexpected(
                    api_error::bad_request("The address has a broken %-escape.", "bad_escape"));
            }
            out.push_back(static_cast<char>((hi << 4) | lo));
            i += 2;
        } else if (form && c == '+') {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::expected<std::vector<std::string>, ApiError> decode_path(std::string_view raw_path) {
    if (raw_path.empty() || raw_path.front() != '/') {
        return std::unexpected(bad_path());
    }
    std::vector<std::string> segments;
    std::size_t start = 1;
    while (start <= raw_path.size()) {
        auto end = raw_path.find('/', start);
        if (end == std::string_view::npos) {
            end = raw_path.size();
        }
        const auto raw = raw_path.substr(start, end - start);
        const bool last = end == raw_path.size();
        if (raw.empty()) {
            // "/" alone and one trailing slash are harmless; "//" inside the path is not a real address.
            if (!last) {
                return std::unexpected(bad_path());
            }
            break;
        }
        auto decoded = percent_decode(raw, false);
        if (!decoded) {
            return std::unexpected(decoded.error());
        }
        const auto& s = *decoded;
        if (s == "." || s == ".." || s.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos ||
            !valid_utf8(s)) {
            return std::unexpected(bad_path());
        }
        segments.push_back(std::move(*decoded));
        start = end + 1;
    }
    return segments;
}

std::expected<std::map<std::string, std::string>, ApiError> decode_query(std::string_view raw_query) {
    std::map<std::string, std::string> out;
    std::size_t start = 0;
    while (start < raw_query.size()) {
        auto end = raw_query.find('&', start);
        if (end == std::string_view::npos) {
            end = raw_query.size();
        }
        const auto pair = raw_query.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) {
            continue;
        }
        const auto eq = pair.find('=');
        auto key = percent_decode(pair.substr(0, eq), true);
        auto value =
            percent_decode(eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1), true);
        if (!key) {
            return std::unexpected(key.error());
        }
        if (!value) {
            return std::unexpected(value.error());
        }
        if (!valid_utf8(*key) || !valid_utf8(*value) || key->find('\0') != std::string::npos ||
            value->find('\0') != std::string::npos) {
            return std::unexpected(api_error::bad_request("The query is not valid text.", "bad_query"));
        }
        out[std::move(*key)] = std::move(*value);
    }
    return out;
}

bool valid_utf8(std::string_view text) {
    std::size_t i = 0;
    const auto n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (n - i < len) {
            return false;
        }
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and values past U+10FFFF are not UTF-8.
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += len;
    }
    return true;
}

std::expected<nlohmann::json, ApiError> decode_json_body(std::string_view body) {
    if (!valid_utf8(body)) {
        return std::unexpected(
            api_error::bad_request("The request body is not valid UTF-8.", "invalid_utf8"));
    }
    auto value = nlohmann::json::parse(body, nullptr, false);
    if (value.is_discarded()) {
        return std::unexpected(api_error::bad_request("The request body is not valid JSON.", "invalid_json"));
    }
    return value;
}

std::string media_type(std::string_view content_type) {
    const auto semi = content_type.find(';');
    auto type = content_type.substr(0, semi);
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t')) {
        type.remove_prefix(1);
    }
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) {
        type.remove_suffix(1);
    }
    std::string out(type);
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

} // namespace vantle::server
