// The HTTP server in this process with routes of the test's own: body checks, handler failures, event streams
// and the drain, which the real program's routes cannot show yet.

#include "http_server.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace vantle::server::testing {
namespace {

class InProcessServer {
public:
    explicit InProcessServer(Router& router) : m_cors({"https://web.example"}) {
        m_server = std::make_unique<HttpServer>(
            HttpServerOptions{.host = "127.0.0.1", .port = 0, .threads = 2}, router, m_cors);
        m_port = m_server->listen();
        m_done = std::async(std::launch::async, [this] { return m_server->run(); });
    }
    InProcessServer(const InProcessServer&) = delete;
    InProcessServer& operator=(const InProcessServer&) = delete;
    ~InProcessServer() {
        if (m_done.valid()) {
            m_server->stop();
            m_done.wait();
        }
    }
    std::uint16_t port() const { return m_port; }
    // Drains and answers run()'s result (true: everything finished in time).
    bool stop() {
        m_server->stop();
        return m_done.get();
    }
    HttpServer& server() { return *m_server; }

private:
    Cors m_cors;
    std::unique_ptr<HttpServer> m_server;
    std::uint16_t m_port = 0;
    std::future<bool> m_done;
};

TEST(HttpServer, MalformedBodiesGetA4xxAndNeverReachTheHandler) {
    std::atomic<int> calls = 0;
    Router router;
    router.add(route(Method::Post, "/v1/things", Auth::None, Body::Json, sync_handler([&](Request& req) {
                         ++calls;
                         return Response::json({{"got", req.json}}, 201);
                     })));
    router.add(
        route(Method::Put, "/v1/things/{id}/file", Auth::None, Body::Binary, sync_handler([&](Request& req) {
                  ++calls;
                  return Response::json({{"id", req.param("id")}, {"bytes", req.body.size()}});
              })));
    router.add(route(Method::Post, "/v1/forms", Auth::None, Body::Multipart,
                     sync_handler([&](Request&) { return Response::no_content(); })));
    InProcessServer s(router);

    struct Case {
        std::string name;
        std::string path;
        std::string body;
        std::string content_type;
        int status;
        std::string code;
    };
    const std::string json = "application/json";
    const Case cases[] = {
        {"empty body", "/v1/things", "", json, 400, "invalid_json"},
        {"truncated", "/v1/things", "{\"title\":", json, 400, "invalid_json"},
        {"trailing text", "/v1/things", "{} {}", json, 400, "invalid_json"},
        {"single quotes", "/v1/things", "{'a':1}", json, 400, "invalid_json"},
        {"invalid UTF-8", "/v1/things", "{\"title\":\"\xc3\x28\"}", json, 400, "invalid_utf8"},
        {"overlong UTF-8", "/v1/things", "{\"title\":\"\xc0\xaf\"}", json, 400, "invalid_utf8"},
        {"text/plain", "/v1/things", "{}", "text/plain", 415, "unsupported_media_type"},
        {"no content type", "/v1/things", "{}", "", 415, "unsupported_media_type"},
        {"form to a JSON route", "/v1/things", "a=1", "application/x-www-form-urlencoded", 415,
         "unsupported_media_type"},
        {"JSON to a form route", "/v1/forms", "{}", json, 415, "unsupported_media_type"},
        {"over 1 MiB of JSON", "/v1/things", "[" + std::string((1 << 20) + 10, ' ') + "]", json, 413,
         "payload_too_large"},
        {"over 10 MiB of file", "/v1/things/1/file", std::string((10 << 20) + 1, 'x'), "image/png", 413,
         "payload_too_large"},
    };
    for (const auto& c : cases) {
        HeaderList headers;
        if (!c.content_type.empty()) {
            headers.emplace_back("Content-Type", c.content_type);
        }
        const auto method = c.path == "/v1/things/1/file" ? "PUT" : "POST";
        const auto r = http_request(s.port(), method, c.path, c.body, headers);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.body.substr(0, 200);
        const auto body = nlohmann::json::parse(r.body, nullptr, false);
        EXPECT_EQ(body["error"]["code"], c.code) << c.name;
    }
    EXPECT_EQ(calls.load(), 0);

    // What passes the checks reaches the handler whole.
    auto ok = http_request(s.port(), "POST", "/v1/things", R"({"title":"Grüße"})",
                           {{"Content-Type", "application/json; charset=utf-8"}});
    EXPECT_EQ(ok.status, 201);
    EXPECT_EQ(ok.json()["got"]["title"], "Grüße");
    auto file = http_request(s.port(), "PUT", "/v1/things/p%20q/file", std::string(5 << 20, 'x'),
                             {{"Content-Type", "image/png"}});
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.json()["id"], "p q");
    EXPECT_EQ(file.json()["bytes"], 5 << 20);
    EXPECT_EQ(calls.load(), 2);
}

TEST(HttpServer, HandlerFailuresAndAuthAnswerTheErrorShape) {
    Router router;
    router.add(route(Method::Get, "/v1/boom", Auth::None, Body::None, sync_handler([](Request&) -> Response {
                         throw std::runtime_error("db password hunter2");
                     })));
    router.add(
        route(Method::Get, "/v1/invalid", Auth::None, Body::None, sync_handler([](Request&) -> Response {
                  throw ApiException(api_error::validation("Check the fields.", {{"title", "Required."}}));
              })));
    router.add(route(Method::Get, "/v1/slow-down", Auth::None, Body::None,
                     sync_handler([](Request&) { return to_response(api_error::too_many_requests(7)); })));
    router.add(route(Method::Get, "/v1/mine", Auth::Required, Body::None,
                     sync_handler([](Request& req) { return Response::json({{"user", *req.user_id}}); })));
    InProcessServer s(router);

    const auto boom = http_request(s.port(), "GET", "/v1/boom");
    EXPECT_EQ(boom.status, 500);
    EXPECT_EQ(boom.json()["error"]["code"], "internal");
    EXPECT_EQ(boom.body.find("hunter2"), std::string::npos);

    const auto invalid = http_request(s.port(), "GET", "/v1/invalid");
    EXPECT_EQ(invalid.status, 400);
    EXPECT_EQ(invalid.json()["error"]["fields"]["title"], "Required.");

    const auto slow = http_request(s.port(), "GET", "/v1/slow-down");
    EXPECT_EQ(slow.status, 429);
    EXPECT_EQ(slow.header("retry-after"), "7");

    // Without an authenticator every signed-in route is refused; with one, it decides.
    EXPECT_EQ(http_request(s.port(), "GET", "/v1/mine").status, 401);
    router.set_authenticator([](Request& req) -> boost::asio::awaitable<std::optional<Response>> {
        if (req.headers.get("Authorization") == "Bearer good") {
            req.user_id = "u1";
            co_return std::nullopt;
        }
        co_return to_response(api_error::unauthorized());
    });
    EXPECT_EQ(http_request(s.port(), "GET", "/v1/mine", "", {{"Authorization", "Bearer bad"}}).status, 401);
    const auto mine = http_request(s.port(), "GET", "/v1/mine", "", {{"Authorization", "Bearer good"}});
    EXPECT_EQ(mine.status, 200);
    EXPECT_EQ(mine.json()["user"], "u1");
}

TEST(HttpServer, EventStreamsWakeOnSignalAndCloseOnDrain) {
    std::promise<std::function<void()>> signaller;
    std::atomic<bool> saw_closing = false;
    Router router;
    router.add(stream_route(
        "/v1/events", Auth::None, [&](Request& req, EventStream& out) -> boost::asio::awaitable<void> {
            signaller.set_value(out.signaller());
            co_await out.write("data: hello " + std::string(req.query_value("who").value_or("")) + "\n\n");
            for (;;) {
                const auto wake = co_await out.wait(std::chrono::seconds(30));
                if (wake == EventStream::Wake::Closing) {
                    saw_closing = true;
                    co_return;
                }
                if (wake == EventStream::Wake::Signalled && !co_await out.write("data: ping\n\n")) {
                    co_return;
                }
            }
        }));
    InProcessServer s(router);

    RawConnection c(s.port());
    c.send("GET /v1/events?who=me HTTP/1.1\r\nHost: x\r\nOrigin: https://web.example\r\n\r\n");
    const auto head = c.read_until("data: hello me\n\n");
    EXPECT_TRUE(head.starts_with("HTTP/1.1 200")) << head;
    EXPECT_NE(head.find("Content-Type: text/event-stream"), std::string::npos) << head;
    EXPECT_NE(head.find("Access-Control-Allow-Origin: https://web.example"), std::string::npos) << head;

    // From another thread, as a database notification would.
    auto wake = signaller.get_future().get();
    std::thread([wake] { wake(); }).join();
    EXPECT_NE(c.read_until("data: ping\n\n").find("data: ping"), std::string::npos);

    EXPECT_TRUE(s.stop());
    EXPECT_TRUE(saw_closing.load());
    EXPECT_TRUE(c.closed_by_peer());
    wake(); // the stream is gone: this must do nothing
}

} // namespace
} // namespace vantle::server::testing
