#include "request_decode.hpp"
#include "router.hpp"

#include <gtest/gtest.h>

namespace vantle::server {
namespace {

TEST(DecodePath, SplitsAndDecodesSegments) {
    auto s = decode_path("/v1/tasks/a%20b");
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(*s, (std::vector<std::string>{"v1", "tasks", "a b"}));
    EXPECT_EQ(*decode_path("/"), std::vector<std::string>{});
    EXPECT_EQ(*decode_path("/healthz/"), std::vector<std::string>{"healthz"});
}

TEST(DecodePath, RefusesPathTricks) {
    const char* tricks[] = {
        "/v1/../etc",      "/v1/%2e%2e/x",    "/v1/%2E%2E",     "/v1/./tasks",
        "/v1/tasks/a%2Fb", "/v1/tasks/a%5cb", "/v1/tasks/a%00", "/v1//tasks",
        "/v1/tasks/%zz",   "/v1/tasks/%4",    "v1/tasks",       "",
        "/v1/%ff%fe",      "/v1/%c0%af",      "/v1/tasks/%2f",
    };
    for (const char* path : tricks) {
        auto s = decode_path(path);
        ASSERT_FALSE(s.has_value()) << path;
        EXPECT_EQ(s.error().status, 400) << path;
    }
}

TEST(DecodeQuery, FormDecodingLastValueWins) {
    auto q = decode_query("a=1&b=x+y%21&a=2&&flag&token=abc%3D%3D");
    ASSERT_TRUE(q.has_value());
    EXPECT_EQ(q->at("a"), "2");
    EXPECT_EQ(q->at("b"), "x y!");
    EXPECT_EQ(q->at("flag"), "");
    EXPECT_EQ(q->at("token"), "abc==");
    EXPECT_FALSE(decode_query("a=%").has_value());
    EXPECT_FALSE(decode_query("a=%ff").has_value());
    EXPECT_FALSE(decode_query("a=%00").has_value());
}

TEST(Utf8, AcceptsTextRefusesForgeries) {
    EXPECT_TRUE(valid_utf8("plain ascii"));
    EXPECT_TRUE(valid_utf8("Grüße, 日本, 😀"));
    const std::string bad[] = {
        "\xff", "\xc3", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "ok\x80"};
    for (const auto& b : bad) {
        EXPECT_FALSE(valid_utf8(b)) << b.size();
    }
}

TEST(DecodeJson, MalformedBodiesGetClearErrors) {
    struct Case {
        std::string body;
        std::string code;
    };
    const Case cases[] = {
        {"", "invalid_json"},
        {"{", "invalid_json"},
        {"{\"a\":}", "invalid_json"},
        {"{'a':1}", "invalid_json"},
        {"[1,2,]", "invalid_json"},
        {"{\"a\":1}x", "invalid_json"},
        {"{\"a\":\"\xff\"}", "invalid_utf8"},
        {"\xef\xbb", "invalid_utf8"},
        {"NaN", "invalid_json"},
    };
    for (const auto& c : cases) {
        auto v = decode_json_body(c.body);
        ASSERT_FALSE(v.has_value()) << c.body;
        EXPECT_EQ(v.error().status, 400) << c.body;
        EXPECT_EQ(v.error().code, c.code) << c.body;
    }
    auto ok = decode_json_body(R"({"title":"Grüße","n":[1,2]})");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ((*ok)["title"], "Grüße");
}

TEST(MediaType, IgnoresParametersAndCase) {
    EXPECT_EQ(media_type("Application/JSON; charset=utf-8"), "application/json");
    EXPECT_EQ(media_type(" multipart/form-data;boundary=x"), "multipart/form-data");
    EXPECT_EQ(media_type(""), "");
}

TEST(Router, MatchesPatternsAndTellsNotFoundFromWrongMethod) {
    Router r;
    auto ok = sync_handler([](Request&) { return Response::no_content(); });
    r.add(route(Method::Get, "/v1/tasks", Auth::Required, Body::None, ok));
    r.add(route(Method::Patch, "/v1/tasks/{id}", Auth::Required, Body::Json, ok));
    r.add(route(Method::Put, "/v1/me/avatar", Auth::Required, Body::Binary, ok));

    auto m = r.match(Method::Patch, "/v1/tasks/t%2D1");
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->params.at("id"), "t-1");
    EXPECT_EQ(m->body_limit, kJsonBodyLimit);
    EXPECT_EQ(r.match(Method::Put, "/v1/me/avatar")->body_limit, kFileBodyLimit);

    EXPECT_EQ(r.match(Method::Delete, "/v1/tasks/1").error().status, 405);
    EXPECT_EQ(r.match(Method::Get, "/v1/tasks/1/x").error().status, 404);
    EXPECT_EQ(r.match(Method::Get, "/v1/task").error().status, 404);
    EXPECT_EQ(r.match(Method::Get, "/v1/tasks/..").error().status, 400);
}

} // namespace
} // namespace vantle::server
