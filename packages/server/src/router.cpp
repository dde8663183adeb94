#include "router.hpp"

#include "request_decode.hpp"

#include <cstdio>
#include <exception>
#include <typeinfo>

namespace vantle::server {
namespace {

std::vector<std::string_view> pattern_segments(std::string_view pattern) {
    std::vector<std::string_view> out;
    std::size_t start = 1;
    while (start < pattern.size()) {
        auto end = pattern.find('/', start);
        if (end == std::string_view::npos) {
            end = pattern.size();
        }
        out.push_back(pattern.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool is_param(std::string_view segment) {
    return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

bool matches(std::string_view pattern, const std::vector<std::string>& segments,
             std::map<std::string, std::string>* params) {
    const auto parts = pattern_segments(pattern);
    if (parts.size() != segments.size()) {
        return false;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (is_param(parts[i])) {
            if (params != nullptr) {
                (*params)[std::string(parts[i].substr(1, parts[i].size() - 2))] = segments[i];
            }
        } else if (parts[i] != segments[i]) {
            return false;
        }
    }
    return true;
}

std::size_t default_limit(Body body) {
    return body == Body::Binary || body == Body::Multipart ? kFileBodyLimit : kJsonBodyLimit;
}

// The body checks of the route's kind; an error answer or nothing.
std::optional<ApiError> check_body(const Route& route, Request& req) {
    const auto type = media_type(req.headers.get("Content-Type").value_or(""));
    switch (route.body) {
    case Body::None:
    case Body::Binary:
        return std::nullopt;
    case Body::Json: {
        if (type != "application/json") {
            return api_error::unsupported_media_type("Send the body as application/json.");
        }
        auto value = decode_json_body(req.body);
        if (!value) {
            return value.error();
        }
        req.json = std::move(*value);
        return std::nullopt;
    }
    case Body::Multipart:
        if (type != "multipart/form-data") {
            return api_error::unsupported_media_type("Send the body as multipart/form-data.");
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

Handler sync_handler(std::function<Response(Request&)> fn) {
    return [fn = std::move(fn)](Request& req) -> boost::asio::awaitable<Response> { co_return fn(req); };
}

Route route(Method method, std::string pattern, Auth auth, Body body, Handler handler) {
    Route r;
    r.method = method;
    r.pattern = std::move(pattern);
    r.auth = auth;
    r.body = body;
    r.handler = std::move(handler);
    return r;
}

Route stream_route(std::string pattern, Auth auth, StreamHandler handler) {
    Route r;
    r.method = Method::Get;
    r.pattern = std::move(pattern);
    r.auth = auth;
    r.stream = std::move(handler);
    return r;
}

void Router::add(Route route) {
    m_routes.push_back(std::move(route));
}

void Router::add(std::vector<Route> routes) {
    for (auto& r : routes) {
        add(std::move(r));
    }
}

std::expected<RouteMatch, ApiError> Router::match(Method method, std::string_view raw_path) const {
    auto segments = decode_path(raw_path);
    if (!segments) {
        return std::unexpected(segments.error());
    }
    bool path_known = false;
    for (const auto& route : m_routes) {
        if (!matches(route.pattern, *segments, nullptr)) {
            continue;
        }
        path_known = true;
        if (route.method != method) {
            continue;
        }
        RouteMatch m;
        m.route = &route;
        matches(route.pattern, *segments, &m.params);
        m.body_limit = route.body_limit > 0 ? route.body_limit : default_limit(route.body);
        return m;
    }
    if (path_known) {
        return std::unexpected(api_error::method_not_allowed());
    }
    return std::unexpected(api_error::not_found());
}

boost::asio::awaitable<std::optional<Response>> Router::prepare(const RouteMatch& m, Request& req) const {
    req.params = m.params;
    if (auto err = check_body(*m.route, req)) {
        co_return to_response(*err);
    }
    if (m.route->auth == Auth::Required) {
        if (!m_auth) {
            co_return to_response(api_error::unauthorized());
        }
        if (auto refusal = co_await m_auth(req)) {
            co_return refusal;
        }
    }
    co_return std::nullopt;
}

boost::asio::awaitable<Response> Router::handle(const RouteMatch& m, Request& req) const {
    // Exceptions are caught here, inside the coroutine, so an awaiting caller never sees one.
    std::optional<Response> answer;
    try {
        if (auto refusal = co_await prepare(m, req)) {
            answer = std::move(*refusal);
        } else if (m.route->handler) {
            answer = co_await m.route->handler(req);
        } else {
            answer = to_response(api_error::not_found());
        }
    } catch (const ApiException& e) {
        answer = to_response(e.error());
    } catch (const std::exception& e) {
        // The type only: an exception's text can carry values from the request or the database.
        std::fprintf(stderr, "error: %s %s: handler failed (%s)\n",
                     std::string(method_name(req.method)).c_str(), m.route->pattern.c_str(),
                     typeid(e).name());
        answer = to_response(api_error::internal());
    }
    co_return std::move(*answer);
}

} // namespace vantle::server
