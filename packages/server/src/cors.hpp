#pragma once

// Cross-origin rules: the configured origins and the desktop page's own origin may call; nobody else.

#include "http.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantle::server {

inline constexpr std::string_view kAppOrigin = "app://vantle";

class Cors {
public:
    explicit Cors(std::vector<std::string> origins);

    bool allowed(std::string_view origin) const;

    // The answer to an OPTIONS request: 204 with the allow headers for an allowed origin, 403 otherwise.
    Response preflight(const Headers& request_headers) const;

    // Adds Access-Control-Allow-Origin (and Vary) to a normal answer when the request's origin is allowed.
    void decorate(const Headers& request_headers, Response& res) const;

private:
    std::vector<std::string> m_origins;
};

} // namespace vantle::server
