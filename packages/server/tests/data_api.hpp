#pragma once

// What the tests of one person's data share: the real server (SQLite and PostgreSQL), accounts made through
// sign-up, and a client that speaks JSON as the app does.

#include "test_support.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vantle::server::testing {

using Json = nlohmann::json;

// One signed-in account.
struct Account {
    std::uint16_t port = 0;
    std::string token;
    std::string id;
    std::string inbox_id;

    HttpResponse call(const std::string& method, const std::string& target,
                      const std::optional<Json>& body = std::nullopt, HeaderList headers = {}) const;
    HttpResponse get(const std::string& target) const { return call("GET", target); }
    HttpResponse post(const std::string& target, const Json& body, HeaderList headers = {}) const {
        return call("POST", target, body, std::move(headers));
    }
    HttpResponse patch(const std::string& target, const Json& body) const {
        return call("PATCH", target, body);
    }
    HttpResponse put(const std::string& target, const Json& body) const { return call("PUT", target, body); }
    HttpResponse del(const std::string& target) const { return call("DELETE", target); }
    // A raw body with its own content type.
    HttpResponse send(const std::string& method, const std::string& target, const std::string& body,
                      const std::string& content_type, HeaderList headers = {}) const;

    // Creates and answers the record (fails the test on any other status than 201).
    Json create(const std::string& target, const Json& body) const;
};

class DataApiTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new account with its Inbox, signed in.
    Account sign_up(const std::string& name);

    std::optional<ServerProcess> server;
};

// The same tests over both databases.
#define VANTLE_DATA_BACKENDS(Suite)                                                                          \
    INSTANTIATE_TEST_SUITE_P(Databases, Suite, ::testing::Values(Backend::Sqlite, Backend::Postgres),        \
                             [](const auto& param_info) { return backend_name(param_info.param); })

// The multipart form a browser sends for FormData with one file.
std::string form_with_file(const std::string& boundary, const std::string& field,
                           const std::string& file_name, const std::string& content_type,
                           const std::string& bytes);

} // namespace vantle::server::testing
