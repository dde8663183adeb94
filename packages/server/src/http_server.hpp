#pragma once

// The HTTP/1.1 server: a listener and one coroutine per connection on an io_context run by a few threads.
// Beast lives only in http_server.cpp; this header shows none of it.

#include "cors.hpp"
#include "router.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace vantle::server {

// A PEM certificate chain and its private key: the server speaks HTTPS.
struct TlsFiles {
    std::filesystem::path cert;
    std::filesystem::path key;
};

struct HttpServerOptions {
    std::string host = "127.0.0.1";
    std::uint16_t port = 8787;                         // 0: the system picks one (listen() answers it)
    std::size_t threads = 2;                           // I/O threads
    std::chrono::milliseconds idle_timeout{60'000};    // a keep-alive connection with nothing to say
    std::chrono::milliseconds request_timeout{30'000}; // reading one request
    std::chrono::milliseconds drain_limit{20'000};     // in-flight work gets this long after SIGTERM
    std::optional<TlsFiles> tls{};                     // plain HTTP when unset
};

class HttpServer {
public:
    HttpServer(HttpServerOptions options, const Router& router, const Cors& cors);
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;
    ~HttpServer();

    // Binds and starts accepting; answers the bound port. Throws std::system_error (address in use…), or
    // std::runtime_error when the TLS files cannot be used.
    std::uint16_t listen();

    // Runs the I/O threads until the server has drained, after stop() or SIGTERM/SIGINT. Answers true when
    // everything in flight finished, false when the drain limit cut it short.
    bool run();

    // Starts the drain (thread-safe): no new connections, in-flight requests finish and are answered with
    // Connection: close, idle keep-alive connections close, event streams are told to end.
    void stop();

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

// One access log line on stderr: method, path, status, milliseconds. The path is what the caller passes
// (never the query: the event stream carries its token there).
void log_request(std::string_view method, std::string_view path, int status, double milliseconds);

} // namespace vantle::server
