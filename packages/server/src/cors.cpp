#include "cors.hpp"

#include "api_error.hpp"

#include <algorithm>

namespace vantle::server {
namespace {

// What the client sends: its methods and the headers it adds to every call.
constexpr std::string_view kAllowMethods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";
constexpr std::string_view kAllowHeaders =
    "Authorization, Content-Type, X-Vantle-Client, X-Vantle-Version, X-Vantle-Instance, Idempotency-Key";

} // namespace

Cors::Cors(std::vector<std::string> origins) : m_origins(std::move(origins)) {
    m_origins.emplace_back(kAppOrigin);
}

bool Cors::allowed(std::string_view origin) const {
    return std::ranges::find(m_origins, origin) != m_origins.end();
}

Response Cors::preflight(const Headers& request_headers) const {
    const auto origin = request_headers.get("Origin");
    if (!origin || !allowed(*origin)) {
        return to_response(api_error::forbidden("This origin may not call the server."));
    }
    auto res = Response::no_content();
    res.headers.set("Access-Control-Allow-Origin", std::string(*origin));
    res.headers.set("Access-Control-Allow-Methods", std::string(kAllowMethods));
    res.headers.set("Access-Control-Allow-Headers", std::string(kAllowHeaders));
    res.headers.set("Access-Control-Max-Age", "600");
    res.headers.set("Vary", "Origin");
    return res;
}

void Cors::decorate(const Headers& request_headers, Response& res) const {
    const auto origin = request_headers.get("Origin");
    if (origin && allowed(*origin)) {
        res.headers.set("Access-Control-Allow-Origin", std::string(*origin));
        res.headers.set("Vary", "Origin");
    }
}

} // namespace vantle::server
