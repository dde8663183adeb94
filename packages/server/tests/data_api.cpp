#include "data_api.hpp"

namespace vantle::server::testing {

HttpResponse Account::call(const std::string& method, const std::string& target,
                           const std::optional<Json>& body, HeaderList headers) const {
    headers.emplace_back("Authorization", "Bearer " + token);
    headers.emplace_back("X-Vantle-Instance", "test-instance");
    if (body) {
        headers.emplace_back("Content-Type", "application/json");
    }
    return http_request(port, method, target, body ? body->dump() : std::string(), headers);
}

HttpResponse Account::send(const std::string& method, const std::string& target, const std::string& body,
                           const std::string& content_type, HeaderList headers) const {
    headers.emplace_back("Authorization", "Bearer " + token);
    headers.emplace_back("Content-Type", content_type);
    return http_request(port, method, target, body, headers);
}

Json Account::create(const std::string& target, const Json& body) const {
    auto r = post(target, body);
    EXPECT_EQ(r.status, 201) << target << " " << body.dump() << " → " << r.body;
    return r.status == 201 ? r.json() : Json();
}

void DataApiTest::SetUp() {
    if (GetParam() == Backend::Postgres && !postgres_url()) {
        GTEST_SKIP() << "VANTLE_TEST_PG_URL is not set (scripts/test.sh starts a PostgreSQL and sets it)";
    }
    server.emplace(GetParam());
}

void DataApiTest::TearDown() {
    if (server && server->running()) {
        EXPECT_EQ(server->stop(), 0) << server->log();
    }
}

Account DataApiTest::sign_up(const std::string& name) {
    Account a;
    a.port = server->port();
    const Json body = {
        {"email", name + "@example.com"}, {"name", name}, {"password", "correct horse battery"}};
    auto r =
        http_request(a.port, "POST", "/v1/auth/signup", body.dump(), {{"Content-Type", "application/json"}});
    EXPECT_EQ(r.status, 200) << r.body;
    if (r.status != 200) {
        return a;
    }
    const auto session = r.json();
    a.token = session["accessToken"].get<std::string>();
    a.id = session["user"]["id"].get<std::string>();
    for (const auto& p : a.get("/v1/projects").json()) {
        if (p["isInbox"] == true) {
            a.inbox_id = p["id"].get<std::string>();
        }
    }
    EXPECT_FALSE(a.inbox_id.empty()) << "sign-up makes the Inbox";
    return a;
}

std::string form_with_file(const std::string& boundary, const std::string& field,
                           const std::string& file_name, const std::string& content_type,
                           const std::string& bytes) {
    return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field + "\"; filename=\"" +
           file_name + "\"\r\nContent-Type: " + content_type + "\r\n\r\n" + bytes + "\r\n--" + boundary +
           "--\r\n";
}

} // namespace vantle::server::testing
