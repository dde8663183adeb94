#include "policy.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace vantle::shell {

namespace {

std::string lower_scheme(std::string_view uri) {
    auto colon = uri.find(':');
    if (colon == std::string_view::npos) {
        return {};
    }
    std::string scheme(uri.substr(0, colon));
    std::ranges::transform(scheme, scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

} // namespace

bool is_external_address(std::string_view uri) {
    auto scheme = lower_scheme(uri);
    if (scheme == "http" || scheme == "https") {
        return uri.substr(scheme.size()).starts_with("://");
    }
    return scheme == "mailto" || scheme == "tel";
}

NavigationVerdict classify_navigation(std::string_view uri) {
    // Exactly our origin followed by a path (or nothing); "app://vantle.evil/" must not pass.
    if (uri.starts_with(kAppOrigin)) {
        auto rest = uri.substr(kAppOrigin.size());
        if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#') {
            return NavigationVerdict::Allow;
        }
        return NavigationVerdict::Refuse;
    }
    if (uri == "about:blank" || uri == "about:srcdoc") {
        return NavigationVerdict::Allow;
    }
    if (is_external_address(uri)) {
        return NavigationVerdict::OpenExternal;
    }
    return NavigationVerdict::Refuse;
}

std::optional<std::string> bundle_path_for(std::string_view request_path) {
    if (request_path.empty() || request_path == "/") {
        return std::string("/index.html");
    }
    if (request_path.front() != '/') {
        return std::nullopt;
    }
    // Refuse any ".." segment and backslashes instead of normalising: the bundle has no such names.
    if (request_path.find('\\') != std::string_view::npos ||
        request_path.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t start = 1;
    while (start <= request_path.size()) {
        auto end = request_path.find('/', start);
        if (end == std::string_view::npos) {
            end = request_path.size();
        }
        auto segment = request_path.substr(start, end - start);
        if (segment == "..") {
            return std::nullopt;
        }
        start = end + 1;
    }
    if (request_path.back() == '/') {
        return std::string(request_path) + "index.html";
    }
    return std::string(request_path);
}

std::string_view mime_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 17> types{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".mp3", "audio/mpeg"},
        {".wasm", "application/wasm"},
    }};
    for (const auto& [ext, type] : types) {
        if (path.ends_with(ext)) {
            return type;
        }
    }
    if (path.ends_with(".ogg")) {
        return "audio/ogg";
    }
    if (path.ends_with(".wav")) {
        return "audio/wav";
    }
    return "application/octet-stream";
}

} // namespace vantle::shell
