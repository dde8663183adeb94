#pragma once

// The push rows: the server's VAPID key pair and each person's subscriptions.

#include "database.hpp"
#include "push/web_push.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <vector>

namespace vantle::server::push {

// The key pair, made and stored on first use. Processes starting together agree: the first insert wins and
// every process reads the stored row.
VapidKeys vapid_keys(Connection& c);

struct Subscription {
    std::string endpoint;
    std::string p256dh; // base64url, as the browser gave it
    std::string auth;
};

// Reads a subscription's JSON form ({endpoint, keys: {p256dh, auth}}): an https endpoint (http only to a
// loopback host when allowed), a P-256 point and a 16-byte secret. Fails with the field and its message.
struct SubscriptionProblem {
    std::string field;
    std::string message;
};
std::expected<Subscription, SubscriptionProblem> read_subscription(const nlohmann::json& body,
                                                                   bool allow_http_loopback);

// Whether the endpoint may be sent to under those rules.
bool endpoint_allowed(std::string_view endpoint, bool allow_http_loopback);

std::vector<Subscription> subscriptions_of(Connection& c, const std::string& owner);
// An endpoint is one browser's: subscribing it again (under this or another account) replaces the row.
void save_subscription(Connection& c, const std::string& owner, const Subscription& s,
                       const std::string& now);
void remove_subscription(Connection& c, const std::string& owner, const std::string& endpoint);
// The push service said the endpoint is gone.
void drop_endpoint(Connection& c, const std::string& endpoint);

} // namespace vantle::server::push
