#include "push/push_store.hpp"

namespace vantle::server::push {
namespace {

constexpr std::size_t kEndpointMaxBytes = 2048;

// What lies between "://" and the path of an address origin_of accepted.
std::string_view authority_of(std::string_view endpoint) {
    const auto start = endpoint.find("://") + 3;
    const auto end = endpoint.find_first_of("/?#", start);
    return endpoint.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string_view host_of(std::string_view authority) {
    if (authority.starts_with('[')) {
        return authority.substr(0, authority.find(']') + 1);
    }
    return authority.substr(0, authority.find(':'));
}

} // namespace

VapidKeys vapid_keys(Connection& c) {
    if (auto row = c.query_one("SELECT private_pem, public_key FROM push_keys WHERE id = 1")) {
        return {row->text(0), row->text(1)};
    }
    const VapidKeys fresh = generate_vapid_keys();
    c.exec(
        "INSERT INTO push_keys (id, private_pem, public_key) VALUES (1, $1, $2) ON CONFLICT (id) DO NOTHING",
        {fresh.private_pem, fresh.public_key});
    auto row = c.query_one("SELECT private_pem, public_key FROM push_keys WHERE id = 1");
    if (!row) {
        throw DatabaseError(DbErrorKind::Other, "the push key was not stored");
    }
    return {row->text(0), row->text(1)};
}

bool endpoint_allowed(std::string_view endpoint, bool allow_http_loopback) {
    if (endpoint.size() > kEndpointMaxBytes || !origin_of(endpoint)) {
        return false;
    }
    for (const char ch : endpoint) {
        if (static_cast<unsigned char>(ch) <= 0x20 || ch == 0x7F) {
            return false;
        }
    }
    const auto authority = authority_of(endpoint);
    // Credentials in the address are never a push service's.
    if (authority.find('@') != std::string_view::npos) {
        return false;
    }
    if (endpoint.starts_with("https://")) {
        return true;
    }
    const auto host = host_of(authority);
    return allow_http_loopback && (host == "127.0.0.1" || host == "localhost" || host == "[::1]");
}

std::expected<Subscription, SubscriptionProblem> read_subscription(const nlohmann::json& body,
                                                                   bool allow_http_loopback) {
    const auto text_at = [](const nlohmann::json& j, const char* key) -> std::optional<std::string> {
        if (!j.is_object() || !j.contains(key) || !j[key].is_string()) {
            return std::nullopt;
        }
        return j[key].get<std::string>();
    };
    Subscription s;
    auto endpoint = text_at(body, "endpoint");
    if (!endpoint || !endpoint_allowed(*endpoint, allow_http_loopback)) {
        return std::unexpected(SubscriptionProblem{"endpoint", "must be an https address of a push service"});
    }
    s.endpoint = *endpoint;
    const nlohmann::json keys = body.is_object() && body.contains("keys") ? body["keys"] : nlohmann::json();
    auto p256dh = text_at(keys, "p256dh");
    auto p256dh_bytes = p256dh ? base64url_decode(*p256dh) : std::nullopt;
    if (!p256dh_bytes || !is_p256_point(*p256dh_bytes)) {
        return std::unexpected(SubscriptionProblem{"keys.p256dh", "must be a P-256 public key (65 bytes)"});
    }
    auto auth = text_at(keys, "auth");
    auto auth_bytes = auth ? base64url_decode(*auth) : std::nullopt;
    if (!auth_bytes || auth_bytes->size() != 16) {
        return std::unexpected(SubscriptionProblem{"keys.auth", "must be a 16-byte secret"});
    }
    s.p256dh = *p256dh;
    s.auth = *auth;
    return s;
}

std::vector<Subscription> subscriptions_of(Connection& c, const std::string& owner) {
    std::vector<Subscription> out;
    for (const auto& row :
         c.query("SELECT endpoint, p256dh, auth FROM push_subscriptions WHERE owner_id = $1", {owner}).rows) {
        out.push_back({row.text(0), row.text(1), row.text(2)});
    }
    return out;
}

void save_subscription(Connection& c, const std::string& owner, const Subscription& s,
                       const std::string& now) {
    c.exec("INSERT INTO push_subscriptions (endpoint, owner_id, p256dh, auth, created_at) "
           "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (endpoint) DO UPDATE SET owner_id = excluded.owner_id, "
           "p256dh = excluded.p256dh, auth = excluded.auth, created_at = excluded.created_at",
           {s.endpoint, owner, s.p256dh, s.auth, now});
}

void remove_subscription(Connection& c, const std::string& owner, const std::string& endpoint) {
    c.exec("DELETE FROM push_subscriptions WHERE owner_id = $1 AND endpoint = $2", {owner, endpoint});
}

void drop_endpoint(Connection& c, const std::string& endpoint) {
    c.exec("DELETE FROM push_subscriptions WHERE endpoint = $1", {endpoint});
}

} // namespace vantle::server::push
