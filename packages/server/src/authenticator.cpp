#include "accounts.hpp"

#include "api_error.hpp"
#include "moments.hpp"

namespace vantle::server {

namespace {

// The token of "Bearer TOKEN" (the scheme's case does not matter), or empty.
std::string bearer_token(std::string_view header) {
    constexpr std::string_view scheme = "bearer ";
    if (header.size() <= scheme.size()) {
        return {};
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = header[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != scheme[i]) {
            return {};
        }
    }
    auto token = header.substr(scheme.size());
    while (!token.empty() && token.front() == ' ') {
        token.remove_prefix(1);
    }
    while (!token.empty() && token.back() == ' ') {
        token.remove_suffix(1);
    }
    return std::string(token);
}

} // namespace

Authenticator account_authenticator(const std::shared_ptr<Accounts>& accounts) {
    return [accounts](Request& req) -> boost::asio::awaitable<std::optional<Response>> {
        std::string token;
        if (const auto header = req.headers.get("Authorization")) {
            token = bearer_token(*header);
        } else if (req.path == "/v1/events") {
            // An event stream cannot carry headers; its address carries the token instead.
            if (const auto value = req.query_value("token")) {
                token = std::string(*value);
            }
        }
        if (token.empty()) {
            co_return to_response(api_error::unauthorized());
        }
        const std::int64_t now = accounts->now();
        auto user =
            co_await accounts->db().run([&](Connection& c) { return user_of_access_token(c, token, now); });
        if (!user) {
            co_return to_response(api_error::unauthorized());
        }
        req.user_id = std::move(*user);
        co_return std::nullopt;
    };
}

} // namespace vantle::server
