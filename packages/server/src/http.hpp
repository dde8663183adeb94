#pragma once

// The request and response the handlers see. Nothing here includes Beast: only http_server.cpp does, so the
// handler files stay quick to compile.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantle::server {

enum class Method { Get, Head, Post, Put, Patch, Delete, Options, Other };

std::string_view method_name(Method m);
Method method_from(std::string_view name);

// Header names compared without case, as HTTP wants.
struct Headers {
    std::vector<std::pair<std::string, std::string>> items;

    std::optional<std::string_view> get(std::string_view name) const;
    void set(std::string name, std::string value);
};

struct Request {
    Method method = Method::Get;
    std::string path;                          // as sent (still %-encoded), without the query
    std::map<std::string, std::string> params; // path parameters by their name in the pattern
    std::map<std::string, std::string> query;  // decoded; a repeated key keeps its last value
    Headers headers;
    std::string body;                   // raw bytes as received
    nlohmann::json json;                // the parsed body of a JSON route, else null
    std::optional<std::string> user_id; // set by the authenticator on routes that need sign-in
    std::string instance;               // X-Vantle-Instance, empty when absent
    std::string remote_address;         // the peer's IP address; empty when unknown

    // A path parameter the route's pattern declares (empty when the name is not in the pattern).
    const std::string& param(const std::string& name) const;
    std::optional<std::string_view> query_value(const std::string& name) const;
};

struct Response {
    int status = 200;
    std::string content_type = "application/json";
    std::string body;
    Headers headers; // extra headers (Retry-After, Location, Cache-Control…)

    static Response json(const nlohmann::json& value, int status = 200);
    static Response no_content();
    static Response bytes(std::string body, std::string content_type, int status = 200);
};

} // namespace vantle::server
