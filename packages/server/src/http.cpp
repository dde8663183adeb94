/*
 * Converts methods between enum and text, looks up headers and parameters, and builds the common
 * responses. The lookups hand out views or references into the Headers or Request, so a caller
 * must not keep them past that object's life or a change to the value. The builders start from a
 * default Response, so the JSON content type stays unless they overwrite it.
 */
#include "http.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace vantle::server {
namespace {

// The sizes are compared first, so equal never reads past b. The casts are needed because tolower
// is undefined for a negative char.
bool same_name(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

struct MethodName {
    Method method;
    std::string_view name;
};
constexpr std::array<MethodName, 7> kMethods = {{{Method::Get, "GET"},
                                                 {Method::Head, "HEAD"},
                                                 {Method::Post, "POST"},
                                                 {Method::Put, "PUT"},
                                                 {Method::Patch, "PATCH"},
                                                 {Method::Delete, "DELETE"},
                                                 {Method::Options, "OPTIONS"}}};

} // namespace

std::string_view method_name(Method m) {
    for (const auto& entry : kMethods) {
        if (entry.method == m) {
            return entry.name;
        }
    }
    return "OTHER";
}

Method method_from(std::string_view name) {
    for (const auto& entry : kMethods) {
        if (entry.name == name) {
            return entry.method;
        }
    }
    // Methods match by exact case: "get" gives Other, and method_name turns that into "OTHER", not
    // back into the text sent.
    return Method::Other;
}

// When a header is repeated, the first one is returned.
std::optional<std::string_view> Headers::get(std::string_view name) const {
    for (const auto& [key, value] : items) {
        if (same_name(key, name)) {
            return value;
        }
    }
    return std::nullopt;
}

void Headers::set(std::string name, std::string value) {
    for (auto& [key, existing] : items) {
        if (same_name(key, name)) {
            // The entry keeps its place and the spelling of its name; later duplicates are left as
            // they are.
            existing = std::move(value);
            return;
        }
    }
    items.emplace_back(std::move(name), std::move(value));
}

const std::string& Request::param(const std::string& name) const {
    // Static, because the returned reference must outlive this call.
    static const std::string empty;
    auto it = params.find(name);
    return it == params.end() ? empty : it->second;
}

std::optional<std::string_view> Request::query_value(const std::string& name) const {
    auto it = query.find(name);
    if (it == query.end()) {
        return std::nullopt;
    }
    return it->second;
}

Response Response::json(const nlohmann::json& value, int status) {
    Response r;
    r.status = status;
    // Replace, not throw, on invalid UTF-8: the text came from our own data and a 500 would hide it all.
    r.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return r;
}

Response Response::no_content() {
    Response r;
    r.status = 204;
    // With an empty type, to_beast sends no Content-Type header.
    r.content_type.clear();
    return r;
}

Response Response::bytes(std::string body, std::string content_type, int status) {
    Response r;
    r.status = status;
    r.body = std::move(body);
    r.content_type = std::move(content_type);
    return r;
}

} // namespace vantle::server
