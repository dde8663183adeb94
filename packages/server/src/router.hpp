#pragma once

// The declarative route table: method, pattern, auth, body kind and limit, handler. The HTTP server asks
// match() as soon as the headers are in (to pick the body limit), then handle() once the body is read.

#include "api_error.hpp"
#include "event_stream.hpp"
#include "http.hpp"

#include <boost/asio/awaitable.hpp>

#include <cstddef>
#include <expected>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantle::server {

enum class Auth { None, Required };
enum class Body { None, Json, Binary, Multipart };
// What the access log shows of the path: the path as sent, or the route's pattern for paths that carry a
// secret (an invitation token).
enum class PathLog { Full, Pattern };

inline constexpr std::size_t kJsonBodyLimit = std::size_t{1} << 20;  // 1 MiB
inline constexpr std::size_t kFileBodyLimit = std::size_t{10} << 20; // 10 MiB: pictures and attachments

using Handler = std::function<boost::asio::awaitable<Response>(Request&)>;
using StreamHandler = std::function<boost::asio::awaitable<void>(Request&, EventStream&)>;

// Runs before the handler of every Auth::Required route: sets req.user_id and answers nothing, or answers the
// refusal (401). Without one, every such route answers 401.
using Authenticator = std::function<boost::asio::awaitable<std::optional<Response>>(Request&)>;

struct Route {
    Method method = Method::Get;
    std::string pattern; // "/v1/tasks/{id}": a {name} segment matches one non-empty segment
    Auth auth = Auth::Required;
    Body body = Body::None;
    Handler handler;            // exactly one of handler and stream is set
    StreamHandler stream;       // takes over the connection (text/event-stream)
    std::size_t body_limit = 0; // 0: the kind's default (1 MiB; 10 MiB for Binary and Multipart)
    PathLog path_log = PathLog::Full;
};

// Table rows: route(Method::Get, "/v1/tasks/{id}", Auth::Required, Body::None, handler). Set body_limit or
// path_log on the result where the defaults do not fit.
Route route(Method method, std::string pattern, Auth auth, Body body, Handler handler);
Route stream_route(std::string pattern, Auth auth, StreamHandler handler);

// A plain function as a handler, for routes that neither wait on the database nor on anything else.
Handler sync_handler(std::function<Response(Request&)> fn);

struct RouteMatch {
    const Route* route = nullptr;
    std::map<std::string, std::string> params;
    std::size_t body_limit = 0;
};

class Router {
public:
    void add(Route route);
    void add(std::vector<Route> routes);
    void set_authenticator(Authenticator auth) { m_auth = std::move(auth); }

    // raw_path is the request target's path as sent (still percent-encoded, no query). Answers 404 for an
    // unknown path, 405 for a known path with another method, 400 for a path trick.
    std::expected<RouteMatch, ApiError> match(Method method, std::string_view raw_path) const;

    // Checks the body against the route's kind (content type, UTF-8, JSON), authenticates, runs the handler.
    // Every failure, a handler's exception included, comes back as an error response.
    boost::asio::awaitable<Response> handle(const RouteMatch& m, Request& req) const;

    // The same checks for a streaming route, without running it: an error response, or nothing when the
    // stream may start.
    boost::asio::awaitable<std::optional<Response>> prepare(const RouteMatch& m, Request& req) const;

    const std::vector<Route>& routes() const { return m_routes; }

private:
    std::vector<Route> m_routes;
    Authenticator m_auth;
};

} // namespace vantle::server
