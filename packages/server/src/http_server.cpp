// The only translation unit that includes Beast (it compiles slowly): everything the handlers need crosses
// into Request and Response here.

#include "http_server.hpp"

#include "request_decode.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <type_traits>

namespace vantle::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using asio::use_awaitable;
namespace ssl = asio::ssl;

namespace {

using Clock = std::chrono::steady_clock;
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// Modern TLS only; the files' errors name the file so a wrong path is plain at start-up.
std::unique_ptr<ssl::context> make_tls_context(const TlsFiles& files) {
    auto ctx = std::make_unique<ssl::context>(ssl::context::tls_server);
    // With everything up to TLS 1.1 switched off, TLS 1.2 is the oldest version a client can
    // negotiate.
    ctx->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                     ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    boost::system::error_code ec;
    ctx->use_certificate_chain_file(files.cert.string(), ec);
    if (ec) {
        throw std::runtime_error("cannot use the TLS certificate " + files.cert.string() + ": " +
                                 ec.message());
    }
    ctx->use_private_key_file(files.key.string(), ssl::context::pem, ec);
    if (ec) {
        throw std::runtime_error("cannot use the TLS key " + files.key.string() + ": " + ec.message());
    }
    // A certificate and a key can each be readable and still belong to different pairs; this makes
    // that a start-up error.
    if (SSL_CTX_check_private_key(ctx->native_handle()) != 1) {
        throw std::runtime_error("the TLS key " + files.key.string() + " does not match the certificate");
    }
    return ctx;
}

// The log shows the path's bytes; anything that could forge a line or a terminal escape becomes '?'.
std::string printable(std::string_view s) {
    std::string out(s);
    for (auto& c : out) {
        // The cast lets bytes from 0x80 up pass, so UTF-8 paths stay readable. As a signed char
        // such a byte would be negative, fall below 0x20 and be replaced.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            c = '?';
        }
    }
    return out;
}

double elapsed_ms(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

Headers copy_headers(const http::request_header<>& h) {
    Headers out;
    for (const auto& field : h) {
        // Appending to items directly, not through set, keeps repeated headers and their order.
        out.items.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    return out;
}

http::response<http::string_body> to_beast(const Response& r, bool keep_alive) {
    // Beast writes the version as major times ten plus minor, so 11 is HTTP/1.1.
    http::response<http::string_body> res{static_cast<http::status>(r.status), 11};
    if (!r.content_type.empty()) {
        res.set(http::field::content_type, r.content_type);
    }
    for (const auto& [name, value] : r.headers.items) {
        // set replaces a field of the same name: a Content-Type among the extra headers wins over
        // content_type, and of a repeated name only the last is sent.
        res.set(name, value);
    }
    res.body() = r.body;
    res.keep_alive(keep_alive);
    // Works out Content-Length from the body, so it has to follow the body's assignment.
    res.prepare_payload();
    return res;
}

// Beast's own parse failures (a malformed request line or header) as opposed to the peer going away.
bool is_http_error(const beast::error_code& ec) {
    return ec.category() == http::make_error_code(http::error::bad_target).category();
}

} // namespace

void log_request(std::string_view method, std::string_view path, int status, double milliseconds) {
    std::string line = std::string(method) + " " + printable(path) + " " + std::to_string(status) + " ";
    char ms[32];
    // One decimal is kept: 12.34 becomes "12.3ms".
    std::snprintf(ms, sizeof ms, "%.1fms\n", milliseconds);
    line += ms;
    // One mutex for all calls and a single write for the whole line keep lines from different I/O
    // threads from mixing. A failed write is ignored, so logging cannot fail a request.
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    [[maybe_unused]] auto n = ::write(STDERR_FILENO, line.data(), line.size());
}

struct Connection;
class SseControl;
template <typename S> struct ClientConnection;

// State shared by all I/O threads. mutex guards the two sets, the flags are atomic because
// coroutines on other strands read them, and tls is filled by listen() before any connection is
// accepted. Pending handlers hold a shared pointer to this, so it can outlive the HttpServer.
struct HttpServer::Impl : std::enable_shared_from_this<HttpServer::Impl> {
    Impl(HttpServerOptions o, const Router& r, const Cors& c)
        : options(std::move(o)), router(r), cors(c), control(asio::make_strand(ioc)), acceptor(control),
          signals(control, SIGTERM, SIGINT), drain_timer(control) {}

    HttpServerOptions options;
    // Held by reference: the router and the CORS rules must live at least as long as this object.
    const Router& router;
    const Cors& cors;
    // Declared before the strand, acceptor, signals and timer because they are built from it, and
    // before the sets so that the sockets they hold are destroyed first.
    asio::io_context ioc;
    // The acceptor, the signals and the drain run on this strand, so starting and ending the drain never
    // race each other.
    asio::strand<asio::io_context::executor_type> control;
    tcp::acceptor acceptor;
    asio::signal_set signals;
    asio::steady_timer drain_timer;
    // Set once and never cleared, so a server that has drained cannot be run again.
    std::atomic<bool> draining = false;
    // Set only when the drain timer runs out; run() then returns false.
    std::atomic<bool> cut_short = false;

    std::mutex mutex;
    // accept_loop inserts and connection_ended erases; a drain is complete when this is empty.
    std::set<std::shared_ptr<Connection>> connections;
    std::set<std::shared_ptr<SseControl>> streams;
    std::unique_ptr<ssl::context> tls; // set when the server speaks HTTPS

    asio::awaitable<void> accept_loop();
    template <typename S> asio::awaitable<void> session(std::shared_ptr<ClientConnection<S>> conn);
    template <typename S>
    asio::awaitable<void> run_stream(std::shared_ptr<ClientConnection<S>> conn, const RouteMatch& m,
                                     Request& req, const Headers& request_headers);
    void begin_drain();
    void connection_ended(const std::shared_ptr<Connection>& conn);
};

// What the drain needs of a connection, whichever stream it speaks.
struct Connection {
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    virtual ~Connection() = default;
    virtual asio::any_io_executor executor() = 0;
    virtual void close_if_idle() = 0; // on the connection's strand
};

// One client connection over plain TCP or TLS; its coroutine and every touch of its socket run on its strand.
template <typename S> struct ClientConnection final : Connection {
    // The constraints leave one constructor per stream type, so a TLS connection cannot be made
    // without its context.
    explicit ClientConnection(tcp::socket socket)
        requires std::is_same_v<S, PlainStream>
        : stream(std::move(socket)) {}
    ClientConnection(tcp::socket socket, ssl::context& tls)
        requires std::is_same_v<S, TlsStream>
        : stream(std::move(socket), tls) {}

    S stream;
    bool busy = false; // a request is being answered (strand only)

    beast::tcp_stream& transport() { return beast::get_lowest_layer(stream); }
    tcp::socket& socket() { return transport().socket(); }
    asio::any_io_executor executor() override { return stream.get_executor(); }

    void close_if_idle() override {
        // Not busy means waiting for a handshake or for the next header. Closing the socket makes
        // that pending read fail, which ends the session's loop. A busy connection is left alone:
        // it finishes its answer and then sees the draining flag.
        if (!busy) {
            beast::error_code ec;
            socket().shutdown(tcp::socket::shutdown_both, ec);
            socket().close(ec);
        }
    }
};

// The event stream a streaming handler writes to: waking and closing, the same over either stream.
class SseControl : public EventStream {
public:
    // Kept apart from the stream object so that a posted cancel can still run after the stream is
    // gone.
    struct Shared {
        explicit Shared(const asio::any_io_executor& ex) : timer(ex) {}
        asio::steady_timer timer; // strand only
        std::atomic<bool> signalled = false;
        std::atomic<bool> closing = false;
    };

    explicit SseControl(const asio::any_io_executor& ex) : m_shared(std::make_shared<Shared>(ex)) {}

    asio::awaitable<Wake> wait(std::chrono::milliseconds timeout) override {
        // Closing is tested before the signal, so a stream that must end does not start on more
        // events.
        if (m_shared->closing) {
            co_return Wake::Closing;
        }
        // The exchange consumes the signal. Several signals given before a wait collapse into one
        // wake: three pushes may give a single Signalled, so the handler has to take everything
        // that is waiting.
        if (m_shared->signalled.exchange(false)) {
            co_return Wake::Signalled;
        }
        m_shared->timer.expires_after(timeout);
        beast::error_code ec;
        // A cancelled timer reports an error, which is caught in ec and not examined: the flags
        // below tell why the wait ended. A signal that arrives after the check above is not lost,
        // because its cancel is posted to this same strand and can run only once this coroutine
        // has suspended.
        co_await m_shared->timer.async_wait(asio::redirect_error(use_awaitable, ec));
        if (m_shared->closing) {
            co_return Wake::Closing;
        }
        if (m_shared->signalled.exchange(false)) {
            co_return Wake::Signalled;
        }
        co_return Wake::TimedOut;
    }

    std::function<void()> signaller() override {
        // The weak pointer makes a signal given after the stream has ended do nothing, and keeps a
        // stored signaller from holding the state alive.
        return [weak = std::weak_ptr<Shared>(m_shared)] {
            if (auto s = weak.lock()) {
                // The flag goes first, so the wait that the cancel wakes finds it set. The cancel
                // is posted because a timer must not be touched from two threads at once.
                s->signalled = true;
                asio::post(s->timer.get_executor(), [s] { s->timer.cancel(); });
            }
        };
    }

    bool closing() const override { return m_shared->closing; }

    // From any thread: the server drains or the peer left.
    void close() {
        // Never cleared: from here on each wait returns Closing and each write returns false.
        m_shared->closing = true;
        asio::post(m_shared->timer.get_executor(), [s = m_shared] { s->timer.cancel(); });
    }

protected:
    std::shared_ptr<Shared> m_shared;
};

template <typename S> class SseStream final : public SseControl {
public:
    explicit SseStream(std::shared_ptr<ClientConnection<S>> conn)
        : SseControl(conn->stream.get_executor()), m_conn(std::move(conn)) {}

    asio::awaitable<bool> write(std::string_view data) override {
        if (m_shared->closing) {
            co_return false;
        }
        beast::error_code ec;
        // The bytes are not copied, so data must stay valid until the write completes. A handler
        // has to await one write before starting the next, or their bytes could interleave.
        co_await asio::async_write(m_conn->stream, asio::buffer(data.data(), data.size()),
                                   asio::redirect_error(use_awaitable, ec));
        if (ec) {
            // A failed write marks the whole stream as ending, so the handler also learns of it
            // from its next wait.
            m_shared->closing = true;
            co_return false;
        }
        co_return true;
    }

private:
    // Keeps the socket alive for as long as anything still holds the stream.
    std::shared_ptr<ClientConnection<S>> m_conn;
};

HttpServer::HttpServer(HttpServerOptions options, const Router& router, const Cors& cors)
    : m_impl(std::make_shared<Impl>(std::move(options), router, cors)) {}

HttpServer::~HttpServer() {
    // Makes run() return in any thread still inside it; run() holds its own pointer to the state,
    // so that state survives until the threads are done.
    m_impl->ioc.stop();
}

std::uint16_t HttpServer::listen() {
    auto& impl = *m_impl;
    const auto address = asio::ip::make_address(impl.options.host);
    // With port 0 the system picks a free port, which is why the port is read back from the
    // acceptor at the end.
    const tcp::endpoint endpoint(address, impl.options.port);
    impl.acceptor.open(endpoint.protocol());
    // Lets a restarted server bind while connections of the previous run are still in TIME_WAIT.
    impl.acceptor.set_option(asio::socket_base::reuse_address(true));
    impl.acceptor.bind(endpoint);
    // Loaded before the socket starts listening, so a bad certificate throws before any client can
    // connect.
    if (impl.options.tls) {
        impl.tls = make_tls_context(*impl.options.tls);
    }
    impl.acceptor.listen(asio::socket_base::max_listen_connections);
    return impl.acceptor.local_endpoint().port();
}

bool HttpServer::run() {
    auto impl = m_impl;
    // The wait ends with an error when begin_drain cancels it; only a real signal starts a drain.
    impl->signals.async_wait([impl](const beast::error_code& ec, int) {
        if (!ec) {
            impl->begin_drain();
        }
    });
    // Spawned before any thread enters ioc.run(), which would return at once if it found no work.
    asio::co_spawn(impl->control, impl->accept_loop(), asio::detached);
    std::vector<std::thread> threads;
    // Counts from 1 because the calling thread serves too: with threads = 4, three are started
    // here. Both 0 and 1 leave just the caller.
    for (std::size_t i = 1; i < impl->options.threads; ++i) {
        threads.emplace_back([impl] { impl->ioc.run(); });
    }
    impl->ioc.run();
    for (auto& t : threads) {
        t.join();
    }
    return !impl->cut_short;
}

void HttpServer::stop() {
    auto impl = m_impl;
    // Posted, so it may be called from any thread while begin_drain still runs on the control
    // strand.
    asio::post(impl->control, [impl] { impl->begin_drain(); });
}

void HttpServer::Impl::begin_drain() {
    // A second stop, or a signal during a drain, ends here, so the time limit is not started anew.
    if (draining.exchange(true)) {
        return;
    }
    beast::error_code ec;
    // Both cancel pending waits. Either one left pending would count as work and keep the I/O
    // threads from returning.
    acceptor.close(ec);
    signals.cancel(ec);
    std::set<std::shared_ptr<Connection>> conns;
    std::set<std::shared_ptr<SseControl>> open_streams;
    {
        // Copied so that the mutex is not held while connections are told to end; connection_ended
        // needs it too.
        const std::lock_guard lock(mutex);
        conns = connections;
        open_streams = streams;
    }
    if (conns.empty()) {
        return; // nothing in flight: the I/O threads run out of work and return
    }
    // Armed before anything is told to end; connection_ended() cancels it on this strand once the last
    // connection is gone, which can only run after this function returns.
    drain_timer.expires_after(options.drain_limit);
    drain_timer.async_wait([self = shared_from_this()](const beast::error_code& e) {
        if (!e) {
            std::fputs("drain limit reached: closing the remaining connections\n", stderr);
            self->cut_short = true;
            // Drops whatever is still pending, so the threads return without the remaining
            // sessions finishing.
            self->ioc.stop();
        }
    });
    for (const auto& s : open_streams) {
        s->close();
    }
    for (const auto& c : conns) {
        // Posted to the connection's own strand, since busy and the socket may be touched only
        // there.
        asio::post(c->executor(), [c] { c->close_if_idle(); });
    }
}

void HttpServer::Impl::connection_ended(const std::shared_ptr<Connection>& conn) {
    {
        const std::lock_guard lock(mutex);
        connections.erase(conn);
    }
    // The check and the cancel run on the control strand, in order with begin_drain. The set is
    // read again there because it may have changed since the erase.
    asio::post(control, [self = shared_from_this()] {
        bool last = false;
        {
            const std::lock_guard lock(self->mutex);
            last = self->connections.empty();
        }
        if (last && self->draining) {
            self->drain_timer.cancel();
        }
    });
}

asio::awaitable<void> HttpServer::Impl::accept_loop() {
    for (;;) {
        beast::error_code ec;
        // Each socket gets its own strand: the work of one connection never runs in parallel with
        // itself, while different connections can use different threads.
        tcp::socket socket(asio::make_strand(ioc));
        co_await acceptor.async_accept(socket, asio::redirect_error(use_awaitable, ec));
        if (ec) {
            if (draining || ec == asio::error::operation_aborted || !acceptor.is_open()) {
                co_return;
            }
            continue; // a failed accept (the peer gave up, no descriptors for a moment) is not fatal
        }
        const auto start = [&](const auto& conn) -> bool {
            // The flag is checked and the connection inserted under one lock, so a connection that
            // is started is also one the drain can find in the set.
            const std::lock_guard lock(mutex);
            if (draining) {
                return false;
            }
            connections.insert(conn);
            asio::co_spawn(conn->stream.get_executor(), session(conn), asio::detached);
            return true;
        };
        const bool started =
            tls ? start(std::make_shared<ClientConnection<TlsStream>>(std::move(socket), *tls))
                : start(std::make_shared<ClientConnection<PlainStream>>(std::move(socket)));
        if (!started) {
            co_return;
        }
    }
}

// Serves one connection from handshake to close. Each turn reads a header, picks the route and its
// body limit, reads the body, then answers or hands over to run_stream. Failures leave the loop by
// break, so they still reach the tail that closes the socket and calls connection_ended; a
// connection that skipped it would hold a drain until its limit.
template <typename S>
asio::awaitable<void> HttpServer::Impl::session(std::shared_ptr<ClientConnection<S>> conn) {
    auto& stream = conn->stream;
    // Lives across requests, because a read may already have taken in the start of the next one.
    beast::flat_buffer buffer;
    bool keep_going = true;
    bool linger = false;
    if constexpr (std::is_same_v<S, TlsStream>) {
        // A peer that never finishes the handshake is held no longer than one request may take.
        beast::error_code ec;
        conn->transport().expires_after(options.request_timeout);
        co_await stream.async_handshake(ssl::stream_base::server, asio::redirect_error(use_awaitable, ec));
        keep_going = !ec;
    }
    while (keep_going && !draining) {
        // A parser handles one message, so each request gets a new one.
        http::request_parser<http::string_body> parser;
        parser.header_limit(16 * 1024);
        // No limit while reading the header: the route decides it, and a Content-Length above it is
        // answered 413 below rather than failing the header as malformed.
        parser.body_limit(std::numeric_limits<std::uint64_t>::max());
        beast::error_code ec;
        // Bytes left in the buffer mean the next request has already begun, so it gets the request
        // time and not the idle time.
        conn->transport().expires_after(buffer.size() > 0 ? options.request_timeout : options.idle_timeout);
        co_await http::async_read_header(stream, buffer, parser, asio::redirect_error(use_awaitable, ec));
        if (ec) {
            if (is_http_error(ec)) {
                auto res =
                    to_beast(to_response(api_error::bad_request("The request is not valid HTTP.")), false);
                co_await http::async_write(stream, res, asio::redirect_error(use_awaitable, ec));
            }
            break;
        }
        // Set before the next suspension point; otherwise a drain's close_if_idle could run in
        // between and close the socket under this request.
        conn->busy = true;
        const auto start = Clock::now();
        conn->transport().expires_after(options.request_timeout);
        auto& header = parser.get();
        const auto method = method_from(header.method_string());
        const auto target = split_target(header.target());
        const auto request_headers = copy_headers(header.base());
        bool keep_alive = header.keep_alive();
        std::optional<Response> answer;
        // A start value that stands only for OPTIONS, which skips the router.
        std::expected<RouteMatch, ApiError> match = std::unexpected(api_error::not_found());
        std::string log_path(target.path);

        if (method == Method::Options) {
            answer = cors.preflight(request_headers);
        } else {
            match = router.match(method, target.path);
            if (match) {
                if (match->route->path_log == PathLog::Pattern) {
                    // Logs the pattern in place of the path, which keeps the values inside the
                    // path out of the log.
                    log_path = match->route->pattern;
                }
            }
        }
        // A request without a route still has its body read, under the JSON limit, so that the
        // next request on the connection starts at the right byte.
        const auto limit = match ? match->body_limit : kJsonBodyLimit;
        parser.body_limit(limit);
        const auto length = parser.content_length();
        if (length && *length > limit) {
            // Refused from the header, without reading what would be thrown away.
            answer = to_response(api_error::payload_too_large(limit));
            keep_alive = false;
            linger = true;
        } else if (!parser.is_done()) {
            // Such a client holds its body back until it is told to go on. This comes after the
            // length check, so a body declared too large gets the 413 and is never asked for.
            if (const auto expect = header[http::field::expect]; beast::iequals(expect, "100-continue")) {
                http::response<http::empty_body> go_on{http::status::continue_, 11};
                co_await http::async_write(stream, go_on, asio::redirect_error(use_awaitable, ec));
            }
            if (!ec) {
                co_await http::async_read(stream, buffer, parser, asio::redirect_error(use_awaitable, ec));
            }
            // Reached by a body without a declared length, such as a chunked one, which shows its
            // size only while it is read.
            if (ec == http::error::body_limit) {
                answer = to_response(api_error::payload_too_large(limit));
                keep_alive = false;
                linger = true;
            } else if (ec) {
                // The peer left, the time ran out or the body was malformed: the connection ends
                // without an answer.
                break;
            }
        }

        if (!answer && !match) {
            answer = to_response(match.error());
        }
        if (!answer) {
            Request req;
            req.method = method;
            req.path = std::string(target.path);
            req.headers = request_headers;
            // Moved, not copied; nothing below reads the body from the parser again.
            req.body = std::move(parser.get().body());
            req.instance = std::string(request_headers.get("X-Vantle-Instance").value_or(""));
            // Per-address limits (sign-in attempts) key on it. Behind a proxy it is the proxy's address.
            boost::system::error_code peer_ec;
            const auto peer = conn->socket().remote_endpoint(peer_ec);
            if (!peer_ec) {
                req.remote_address = peer.address().to_string();
            }
            if (auto query = decode_query(target.query)) {
                req.query = std::move(*query);
                if (match->route->stream) {
                    // A refusal is still an ordinary answer, because the event stream's header has
                    // not been sent yet. Once run_stream takes over, no other status can follow.
                    auto refusal = co_await router.prepare(*match, req);
                    if (!refusal) {
                        co_await run_stream(conn, *match, req, request_headers);
                        // Logged when the stream ends, so the time is how long it was open.
                        log_request(method_name(method), log_path, 200, elapsed_ms(start));
                        break;
                    }
                    answer = std::move(*refusal);
                } else {
                    answer = co_await router.handle(*match, req);
                }
            } else {
                answer = to_response(query.error());
            }
        }

        cors.decorate(request_headers, *answer);
        // Read again here because a drain may have begun while the handler ran; the client is then
        // told that the connection closes.
        keep_alive = keep_alive && !draining;
        auto res = to_beast(*answer, keep_alive);
        // The handler's own time does not count against writing the answer.
        conn->transport().expires_after(options.request_timeout);
        co_await http::async_write(stream, res, asio::redirect_error(use_awaitable, ec));
        log_request(method_name(method), log_path, answer->status, elapsed_ms(start));
        conn->busy = false;
        // Another request is read only if the answer went out whole and both sides keep the
        // connection.
        keep_going = !ec && keep_alive;
    }
    beast::error_code ignored;
    // Ends only the sending side: the client sees the end of the answer while its own bytes can
    // still be read below.
    conn->socket().shutdown(tcp::socket::shutdown_send, ignored);
    if (linger) {
        // The client may still be sending the refused body. Closing with its bytes unread would reset the
        // connection and could destroy the 413 before the client reads it, so read and drop for a moment.
        conn->transport().expires_after(std::chrono::seconds(2));
        std::array<char, std::size_t{16} * 1024> scratch{};
        std::size_t dropped = 0;
        // The two seconds cover the whole loop, since no read renews them, and the byte count
        // bounds a client that sends fast.
        while (!ignored && dropped < kFileBodyLimit) {
            dropped += co_await stream.async_read_some(asio::buffer(scratch),
                                                       asio::redirect_error(use_awaitable, ignored));
        }
    }
    conn->socket().close(ignored);
    // Comes last, so a drain counts this connection until its socket is closed.
    connection_ended(conn);
}

// Takes over the connection for the rest of its life: sends the header, starts a reader that
// notices the peer leaving, then runs the route's handler until it returns. busy stays true
// throughout, so a drain ends the stream through its close() and not by closing the socket under
// it.
template <typename S>
asio::awaitable<void> HttpServer::Impl::run_stream(std::shared_ptr<ClientConnection<S>> conn,
                                                   const RouteMatch& m, Request& req,
                                                   const Headers& request_headers) {
    auto& stream = conn->stream;
    // An idle stream is normal, so the request's deadline must not end it.
    conn->transport().expires_never();
    auto events = std::make_shared<SseStream<S>>(conn);
    {
        const std::lock_guard lock(mutex);
        streams.insert(events);
    }
    // Checked after the insert: a drain that copied the set too early to include this stream has
    // already raised the flag, so one of the two closes it.
    if (draining) {
        events->close();
    }

    http::response<http::empty_body> head{http::status::ok, 11};
    head.set(http::field::content_type, "text/event-stream");
    head.set(http::field::cache_control, "no-store");
    // decorate works on a Response, so an empty one collects the headers to copy over.
    Response cors_only;
    cors.decorate(request_headers, cors_only);
    for (const auto& [name, value] : cors_only.headers.items) {
        head.set(name, value);
    }
    // The stream's end is the connection's end, so no length and no chunking.
    head.keep_alive(false);
    http::response_serializer<http::empty_body> serializer{head};
    beast::error_code ec;
    // Sends the header alone; the handler writes the body piece by piece. head and serializer live
    // in this coroutine's frame and so outlast the write.
    co_await http::async_write_header(stream, serializer, asio::redirect_error(use_awaitable, ec));
    if (!ec) {
        // A read that only ends when the peer leaves (an event stream sends nothing more): it tells the
        // handler, through closing(), to stop.
        asio::co_spawn(
            stream.get_executor(),
            [conn, events]() -> asio::awaitable<void> {
                std::array<char, 256> scratch{};
                beast::error_code read_ec;
                while (!read_ec) {
                    // Whatever arrives is dropped. If the handler ends first, the session's
                    // closing of the socket makes this read fail, and the captured pointers keep
                    // the connection and the stream alive until then.
                    co_await conn->stream.async_read_some(asio::buffer(scratch),
                                                          asio::redirect_error(use_awaitable, read_ec));
                }
                events->close();
            },
            asio::detached);
        // The header is already out, so a failure cannot become an error answer. Caught here it
        // ends just this stream, and the session still reaches its own clean-up.
        try {
            co_await m.route->stream(req, *events);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error: %s: stream handler failed (%s)\n", m.route->pattern.c_str(),
                         typeid(e).name());
        }
    }
    // Also covers a failed header write and a handler that returned by itself.
    events->close();
    {
        const std::lock_guard lock(mutex);
        // The set owns a reference, and the stream owns the connection; left in, both would stay
        // in memory after the client is gone.
        streams.erase(events);
    }
}

} // namespace vantle::server
