#include "api_error.hpp"

#include <nlohmann/json.hpp>

namespace vantle::server {

Response to_response(const ApiError& e) {
    nlohmann::json fields = nlohmann::json::object();
    for (const auto& [field, message] : e.fields) {
        fields[field] = message;
    }
    auto res =
        Response::json({{"error", {{"code", e.code}, {"message", e.message}, {"fields", fields}}}}, e.status);
    if (e.retry_after_seconds > 0) {
        res.headers.set("Retry-After", std::to_string(e.retry_after_seconds));
    }
    return res;
}

namespace api_error {

ApiError bad_request(std::string message, std::string code) {
    return {400, std::move(code), std::move(message), {}, 0};
}

ApiError validation(std::string message, FieldErrors fields) {
    return {400, "validation", std::move(message), std::move(fields), 0};
}

ApiError unauthorized(std::string message) {
    return {401, "unauthorized", std::move(message), {}, 0};
}

ApiError forbidden(std::string message) {
    return {403, "forbidden", std::move(message), {}, 0};
}

ApiError not_found(std::string message) {
    return {404, "not_found", std::move(message), {}, 0};
}

ApiError method_not_allowed() {
    return {405, "method_not_allowed", "This address does not take that method.", {}, 0};
}

ApiError conflict(std::string message, std::string code) {
    return {409, std::move(code), std::move(message), {}, 0};
}

ApiError payload_too_large(std::size_t limit_bytes) {
    const auto mib = limit_bytes >> 20;
    std::string limit = mib > 0 ? std::to_string(mib) + " MiB" : std::to_string(limit_bytes) + " bytes";
    return {413, "payload_too_large", "The request body is larger than " + limit + ".", {}, 0};
}

ApiError unsupported_media_type(std::string message) {
    return {415, "unsupported_media_type", std::move(message), {}, 0};
}

ApiError too_many_requests(int retry_after_seconds) {
    return {429, "rate_limited", "Too many requests. Try again in a moment.", {}, retry_after_seconds};
}

ApiError internal() {
    return {500, "internal", "Something went wrong on the server.", {}, 0};
}

} // namespace api_error
} // namespace vantle::server
