#pragma once

// The one shape of every error answer: {"error":{"code","message","fields"}}, fields an object of
// field name → message. Handlers return these responses, or throw ApiException from deep inside a decoder;
// the router turns the exception into the same response.

#include "http.hpp"

#include <map>
#include <stdexcept>
#include <string>

namespace vantle::server {

using FieldErrors = std::map<std::string, std::string>;

struct ApiError {
    int status = 400;
    std::string code;
    std::string message;
    FieldErrors fields;
    int retry_after_seconds = 0; // sent as Retry-After when above zero (429)
};

Response to_response(const ApiError& e);

namespace api_error {
ApiError bad_request(std::string message, std::string code = "bad_request");
ApiError validation(std::string message, FieldErrors fields);
ApiError unauthorized(std::string message = "Sign in to continue.");
ApiError forbidden(std::string message = "You don't have access to this.");
ApiError not_found(std::string message = "Not found.");
ApiError method_not_allowed();
ApiError conflict(std::string message, std::string code = "conflict");
ApiError payload_too_large(std::size_t limit_bytes);
ApiError unsupported_media_type(std::string message);
ApiError too_many_requests(int retry_after_seconds);
ApiError internal();
} // namespace api_error

class ApiException : public std::runtime_error {
public:
    explicit ApiException(ApiError e) : std::runtime_error(e.message), m_error(std::move(e)) {}
    const ApiError& error() const { return m_error; }

private:
    ApiError m_error;
};

} // namespace vantle::server
