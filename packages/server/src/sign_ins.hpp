#pragma once

// Sign-ins and their tokens. A sign-in (one per log-in on a device) owns a chain of refresh tokens: each
// refresh uses the presented token up and issues the next one. A used token presented again means two
// parties hold the chain, so the whole sign-in is revoked and both are signed out. Access tokens are
// short-lived and die with their sign-in. Only digests of tokens are stored. Every function runs on the
// caller's connection and expects to be inside a transaction where it writes more than one row.

#include "database.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantle::server {

struct SessionLifetimes {
    std::chrono::seconds access{std::chrono::minutes{15}};
    std::chrono::seconds refresh{std::chrono::days{30}}; // from the last refresh: a device in use stays in
};

struct IssuedTokens {
    std::string access_token;
    std::string refresh_token;
    std::int64_t access_expires_at = 0; // ms
};

// A new sign-in for the user with its first pair of tokens.
IssuedTokens start_sign_in(Connection& c, const std::string& user_id, std::int64_t now,
                           SessionLifetimes life);

enum class RefreshOutcome { Rotated, Unknown, Expired, Revoked, Reused };

struct Rotation {
    RefreshOutcome outcome = RefreshOutcome::Unknown;
    std::string user_id;                // set when the token was known
    std::optional<IssuedTokens> tokens; // set when Rotated
};

// Exchanges a refresh token for the next pair. Runs its own transaction: a detected reuse revokes the
// sign-in and that revocation is kept although the caller answers with a refusal.
Rotation rotate_refresh_token(Connection& c, std::string_view refresh_token, std::int64_t now,
                              SessionLifetimes life);

// Ends the sign-in a refresh token belongs to (used or not); an unknown token changes nothing.
void end_sign_in(Connection& c, std::string_view refresh_token, std::int64_t now);

// Ends every sign-in of the user (a new password).
void end_all_sign_ins(Connection& c, const std::string& user_id, std::int64_t now);

// The user an access token belongs to while it is unexpired and its sign-in stands.
std::optional<std::string> user_of_access_token(Connection& c, std::string_view access_token,
                                                std::int64_t now);

} // namespace vantle::server
