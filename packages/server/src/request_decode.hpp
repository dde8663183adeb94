#pragma once

// Decoding what arrives in a request line and body: path segments, the query, UTF-8, JSON. Pure functions
// (the fuzz target drives them directly).

#include "api_error.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vantle::server {

// Splits a target into its path and its query (the text after the first '?', empty without one).
struct Target {
    std::string_view path;
    std::string_view query;
};
Target split_target(std::string_view target);

// Percent-decodes (and '+' as space when form is true). Fails on a malformed escape.
std::expected<std::string, ApiError> percent_decode(std::string_view text, bool form);

// The decoded segments of a path that starts with '/'. Refuses what could reach outside the route:
// ".." and "." segments, an encoded '/' or '\\', NUL, invalid UTF-8, empty segments inside the path.
std::expected<std::vector<std::string>, ApiError> decode_path(std::string_view raw_path);

// key=value pairs separated by '&', form-decoded; a repeated key keeps its last value.
std::expected<std::map<std::string, std::string>, ApiError> decode_query(std::string_view raw_query);

bool valid_utf8(std::string_view text);

// A JSON body: UTF-8 first (a clearer message than the parser's), then the parse.
std::expected<nlohmann::json, ApiError> decode_json_body(std::string_view body);

// The media type of a Content-Type value, lower-cased, without parameters ("application/json").
std::string media_type(std::string_view content_type);

} // namespace vantle::server
