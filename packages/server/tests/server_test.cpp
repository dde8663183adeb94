// The real vantle-server on loopback, once over SQLite and once over PostgreSQL.

#include "test_support.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

namespace vantle::server::testing {
namespace {

// Each test gets its own server process. It is optional so that SetUp can skip before starting one
// and TearDown can cope with there being none.
class ServerTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (GetParam() == Backend::Postgres && !postgres_url()) {
            GTEST_SKIP() << "VANTLE_TEST_PG_URL is not set (scripts/test.sh starts a PostgreSQL and sets it)";
        }
        server.emplace(GetParam());
    }
    void TearDown() override {
        // A test may have stopped the server itself. A second stop() would then answer -1 and fail
        // the test, so only a running server is stopped and held to exit status 0.
        if (server && server->running()) {
            EXPECT_EQ(server->stop(), 0) << server->log();
        }
    }
    std::uint16_t port() const { return server->port(); }

    std::optional<ServerProcess> server;
};

// Checks the one error shape the API uses: a JSON object whose "error" holds a code, a non-empty
// message and a "fields" object, which may be empty. The ASSERT lines leave only this function,
// not the test that called it.
void expect_error_body(const HttpResponse& r, int status, const std::string& code) {
    EXPECT_EQ(r.status, status) << r.body;
    EXPECT_EQ(r.header("content-type"), "application/json");
    // Parsing without exceptions turns a non-JSON answer into a failed is_object below, with the
    // body printed.
    const auto body = nlohmann::json::parse(r.body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << r.body;
    ASSERT_TRUE(body.contains("error")) << r.body;
    EXPECT_EQ(body["error"]["code"], code) << r.body;
    EXPECT_TRUE(body["error"]["message"].is_string()) << r.body;
    EXPECT_FALSE(body["error"]["message"].get<std::string>().empty()) << r.body;
    EXPECT_TRUE(body["error"]["fields"].is_object()) << r.body;
}

TEST_P(ServerTest, HealthAndSite) {
    auto health = http_request(port(), "GET", "/healthz");
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.json(), nlohmann::json({{"ok", true}}));

    auto site = http_request(port(), "GET", "/v1/site");
    ASSERT_EQ(site.status, 200);
    const auto info = site.json();
    EXPECT_TRUE(info["features"].is_object());
    EXPECT_EQ(info["maintenance"]["on"], false);
    EXPECT_EQ(info["announcement"]["on"], false);

    // Keep-alive: several requests on one connection.
    RawConnection c(port());
    // Both requests go out in one write, so the second is already waiting while the first is
    // answered. The text "maintenance" occurs only in the second answer, so reading up to it
    // collects both.
    c.send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\nGET /v1/site HTTP/1.1\r\nHost: x\r\n\r\n");
    const auto both = c.read_until("\"maintenance\"");
    EXPECT_NE(both.find("{\"ok\":true}"), std::string::npos) << both;
    EXPECT_NE(both.find("\"features\""), std::string::npos) << both;
}

TEST_P(ServerTest, UnknownPathsMethodsAndPathTricks) {
    expect_error_body(http_request(port(), "GET", "/v1/nothing-here"), 404, "not_found");
    expect_error_body(http_request(port(), "GET", "/v2/site"), 404, "not_found");
    expect_error_body(http_request(port(), "POST", "/healthz"), 405, "method_not_allowed");
    expect_error_body(http_request(port(), "DELETE", "/v1/site"), 405, "method_not_allowed");
    // http_request sends the target as it stands, without tidying the path, so these spellings
    // reach the server. They must be refused as malformed with 400, not resolved to a route and
    // not answered with 404.
    for (const char* trick : {"/v1/../healthz", "/v1/%2e%2e/site", "/v1%2fsite", "/v1/site%00", "/v1//site",
                              "/v1/%c0%ae%c0%ae/site"}) {
        expect_error_body(http_request(port(), "GET", trick), 400, "bad_path");
    }
    // Not HTTP at all: a clear 400, then the connection closes.
    const auto garbage = raw_exchange(port(), "HELLO\r\n\r\n");
    EXPECT_TRUE(garbage.starts_with("HTTP/1.1 400")) << garbage;
}

TEST_P(ServerTest, CorsPreflightOnlyForAllowedOrigins) {
    const HeaderList ask = {{"Access-Control-Request-Method", "POST"},
                            {"Access-Control-Request-Headers", "authorization, content-type"}};
    // Works on a copy of the common headers, so each call carries exactly one Origin.
    auto with_origin = [&](const std::string& origin) {
        HeaderList h = ask;
        h.emplace_back("Origin", origin);
        return h;
    };
    auto allowed = http_request(port(), "OPTIONS", "/v1/site", "", with_origin("app://vantle"));
    EXPECT_EQ(allowed.status, 204);
    EXPECT_EQ(allowed.header("access-control-allow-origin"), "app://vantle");
    for (const char* h : {"Authorization", "Content-Type", "X-Vantle-Client", "X-Vantle-Version",
                          "X-Vantle-Instance", "Idempotency-Key"}) {
        // header() answers an empty string for a missing header, so its absence shows up as one
        // failure per name. The search is case-sensitive.
        EXPECT_NE(allowed.header("access-control-allow-headers").find(h), std::string::npos) << h;
    }
    EXPECT_NE(allowed.header("access-control-allow-methods").find("PATCH"), std::string::npos);

    auto refused = http_request(port(), "OPTIONS", "/v1/site", "", with_origin("https://evil.example"));
    expect_error_body(refused, 403, "forbidden");
    // An empty string here means that the header is absent or has no value.
    EXPECT_EQ(refused.header("access-control-allow-origin"), "");

    // Ordinary answers name the origin only when it is allowed.
    EXPECT_EQ(http_request(port(), "GET", "/v1/site", "", {{"Origin", "app://vantle"}})
                  .header("access-control-allow-origin"),
              "app://vantle");
    EXPECT_EQ(http_request(port(), "GET", "/v1/site", "", {{"Origin", "https://evil.example"}})
                  .header("access-control-allow-origin"),
              "");
}

TEST_P(ServerTest, BodiesOverTheLimitAre413) {
    // Declared too large: refused from the header.
    RawConnection declared(port());
    // Declares 1048577 bytes, one more than 1 MiB, but sends only 5 of them. A server that waited
    // for the whole body would not answer, so the 413 has to come from the header alone.
    declared.send("GET /v1/site HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: " +
                  std::to_string((1 << 20) + 1) + "\r\n\r\n{\"a\":");
    const auto a = declared.read_all();
    EXPECT_TRUE(a.starts_with("HTTP/1.1 413")) << a.substr(0, 200);
    EXPECT_NE(a.find("\"payload_too_large\""), std::string::npos);

    // Chunked, so only the reading finds out.
    RawConnection chunked(port());
    chunked.send("GET /v1/site HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n");
    const std::string chunk(64 * 1024, 'x');
    // 10000 in hexadecimal is 65536, the size of the chunk. Sixteen chunks make exactly 1 MiB, the
    // seventeenth goes over it, and all twenty come to 1310720 bytes. The server may close before
    // the end; send() then returns quietly and the answer can still be read.
    for (int i = 0; i < 20; ++i) {
        chunked.send("10000\r\n" + chunk + "\r\n");
    }
    chunked.send("0\r\n\r\n");
    const auto b = chunked.read_all();
    EXPECT_TRUE(b.starts_with("HTTP/1.1 413")) << b.substr(0, 200);

    // The server is still there afterwards.
    EXPECT_EQ(http_request(port(), "GET", "/healthz").status, 200);
}

TEST_P(ServerTest, AccessLogHasNoQueryAndNoHeaderValues) {
    http_request(port(), "GET", "/v1/site?token=sekrit-token-123&x=1", "",
                 {{"Authorization", "Bearer sekrit-bearer-456"}, {"X-Vantle-Instance", "inst-789"}});
    http_request(port(), "GET", "/v1/missing?token=sekrit-token-123");
    // Stopping first means the process has written all it will write before the log is read.
    // TearDown then finds no running server.
    ASSERT_EQ(server->stop(), 0);
    const auto log = server->log();
    EXPECT_NE(log.find("GET /v1/site 200 "), std::string::npos) << log;
    EXPECT_NE(log.find("GET /v1/missing 404 "), std::string::npos) << log;
    // "sekrit" covers both the query token and the bearer value. The lone "?" catches a logged
    // query string even when its content was masked.
    for (const char* secret : {"sekrit", "token=", "Bearer", "inst-789", "?"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in:\n" << log;
    }
}

TEST_P(ServerTest, SigtermDrainsARequestInFlight) {
    // A request whose body is still arriving when SIGTERM comes: it is answered, then the process exits 0.
    RawConnection in_flight(port());
    // Content-Length promises 6 bytes and only 3 are sent, so the request stays unfinished until
    // "def" follows below.
    in_flight.send("GET /v1/site HTTP/1.1\r\nHost: x\r\nContent-Length: 6\r\n\r\nabc");
    RawConnection idle(port());
    idle.send("GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n");
    // Reading the answer first makes sure this connection is really idle, between two requests,
    // when the signal comes.
    EXPECT_NE(idle.read_until("{\"ok\":true}").find("200 OK"), std::string::npos);
    // Gives the server time to read the partial request. If the signal came before that, the
    // connection could look idle as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    ASSERT_EQ(::kill(server->pid(), SIGTERM), 0);
    // The idle keep-alive connection is closed, the one in flight is not.
    EXPECT_TRUE(idle.closed_by_peer());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The server has had 300 ms since the idle connection closed; still running means it is
    // waiting for the unfinished request.
    EXPECT_TRUE(server->running()) << server->log();

    in_flight.send("def");
    const auto answer = in_flight.read_all();
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
    // The client did not ask for a close, so this header shows that the server ends keep-alive
    // while draining.
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
    EXPECT_EQ(server->wait_exit(), 0) << server->log();
}

TEST_P(ServerTest, DataFolderAndOptions) {
    if (GetParam() == Backend::Sqlite) {
        // The test support names these paths but creates neither folder, so their existence shows
        // that the server made them. Only the SQLite run keeps its database in the folder.
        EXPECT_TRUE(std::filesystem::exists(server->data_dir() / "data" / "server.db"));
    }
    EXPECT_TRUE(std::filesystem::is_directory(server->data_dir() / "outbox"));
}

// The generator puts the backend's name in place of an index in the test names, so a failure tells
// which database it came from.
INSTANTIATE_TEST_SUITE_P(Backends, ServerTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& param_info) { return backend_name(param_info.param); });

} // namespace
} // namespace vantle::server::testing
