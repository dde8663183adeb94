#include "account_store.hpp"

#include "moments.hpp"
#include "tokens.hpp"

namespace vantle::server {

namespace {

// The colour the Inbox gets everywhere it is made.
constexpr const char* kInboxColor = "#9aa3a8";

UserRecord read_user(const Row& row) {
    return {row.text(0), row.text(1), row.text(2), row.text(3), row.int64(4) != 0, row.opt_text(5)};
}

std::string purpose_name(CodePurpose purpose) {
    return purpose == CodePurpose::Verify ? "verify" : "reset";
}

} // namespace

nlohmann::json user_json(const UserRecord& user) {
    nlohmann::json out = {
        {"id", user.id}, {"email", user.email}, {"name", user.name}, {"emailVerified", user.email_verified}};
    if (user.avatar_id) {
        out["avatarUrl"] = image_path(*user.avatar_id);
    }
    return out;
}

std::string image_path(const std::string& image_id) {
    return "/v1/images/" + image_id;
}

std::optional<UserRecord> find_user(Connection& c, const std::string& id) {
    const auto row = c.query_one(
        "SELECT id, email, name, password_hash, email_verified, avatar_id FROM users WHERE id = $1", {id});
    return row ? std::optional(read_user(*row)) : std::nullopt;
}

std::optional<UserRecord> find_user_by_email(Connection& c, const std::string& email) {
    const auto row = c.query_one(
        "SELECT id, email, name, password_hash, email_verified, avatar_id FROM users WHERE email = $1",
        {email});
    return row ? std::optional(read_user(*row)) : std::nullopt;
}

UserRecord create_user(Connection& c, const std::string& email, const std::string& name,
                       const std::string& password_hash, std::int64_t now) {
    UserRecord user{new_uuid(), email, name, password_hash, false, std::nullopt};
    c.exec("INSERT INTO users (id, email, name, password_hash, email_verified, created_at, updated_at) "
           "VALUES ($1, $2, $3, $4, 0, $5, $5)",
           {user.id, email, name, password_hash, now});
    c.exec("INSERT INTO projects (id, owner_id, name, color, is_inbox) VALUES ($1, $2, $3, $4, 1)",
           {new_uuid(), user.id, std::string("Inbox"), std::string(kInboxColor)});
    return user;
}

void set_password_hash(Connection& c, const std::string& user_id, const std::string& hash, std::int64_t now) {
    c.exec("UPDATE users SET password_hash = $2, updated_at = $3 WHERE id = $1", {user_id, hash, now});
}

void mark_email_verified(Connection& c, const std::string& user_id, std::int64_t now) {
    c.exec("UPDATE users SET email_verified = 1, updated_at = $2 WHERE id = $1", {user_id, now});
}

void set_user_name(Connection& c, const std::string& user_id, const std::string& name, std::int64_t now) {
    c.exec("UPDATE users SET name = $2, updated_at = $3 WHERE id = $1", {user_id, name, now});
}

void store_code(Connection& c, const std::string& user_id, CodePurpose purpose, const std::string& hash,
                std::int64_t expires_at) {
    c.exec("INSERT INTO email_codes (user_id, purpose, code_hash, expires_at, attempts) VALUES ($1, $2, $3, "
           "$4, 0) "
           "ON CONFLICT (user_id, purpose) DO UPDATE SET code_hash = excluded.code_hash, "
           "expires_at = excluded.expires_at, attempts = 0",
           {user_id, purpose_name(purpose), hash, expires_at});
}

std::optional<StoredCode> load_code(Connection& c, const std::string& user_id, CodePurpose purpose) {
    const auto row = c.query_one("SELECT code_hash, expires_at, attempts FROM email_codes "
                                 "WHERE user_id = $1 AND purpose = $2",
                                 {user_id, purpose_name(purpose)});
    if (!row) {
        return std::nullopt;
    }
    return StoredCode{row->text(0), from_millis(row->int64(1)), static_cast<int>(row->int64(2))};
}

void count_wrong_code(Connection& c, const std::string& user_id, CodePurpose purpose) {
    c.exec("UPDATE email_codes SET attempts = attempts + 1 WHERE user_id = $1 AND purpose = $2",
           {user_id, purpose_name(purpose)});
}

void drop_code(Connection& c, const std::string& user_id, CodePurpose purpose) {
    c.exec("DELETE FROM email_codes WHERE user_id = $1 AND purpose = $2", {user_id, purpose_name(purpose)});
}

nlohmann::json load_settings(Connection& c, const std::string& user_id) {
    const auto row = c.query_one("SELECT settings FROM user_settings WHERE user_id = $1", {user_id});
    if (!row) {
        return nlohmann::json::object();
    }
    auto settings = nlohmann::json::parse(row->text(0), nullptr, false);
    return settings.is_object() ? settings : nlohmann::json::object();
}

void save_settings(Connection& c, const std::string& user_id, const nlohmann::json& settings,
                   std::int64_t now) {
    c.exec(
        "INSERT INTO user_settings (user_id, settings, updated_at) VALUES ($1, $2, $3) "
        "ON CONFLICT (user_id) DO UPDATE SET settings = excluded.settings, updated_at = excluded.updated_at",
        {user_id, settings.dump(), now});
}

std::optional<std::string> calendar_token(Connection& c, const std::string& user_id) {
    const auto row = c.query_one("SELECT token FROM calendar_feeds WHERE user_id = $1", {user_id});
    return row ? std::optional(row->text(0)) : std::nullopt;
}

void set_calendar_token(Connection& c, const std::string& user_id, const std::string& token,
                        std::int64_t now) {
    c.exec("INSERT INTO calendar_feeds (user_id, token, created_at) VALUES ($1, $2, $3) "
           "ON CONFLICT (user_id) DO UPDATE SET token = excluded.token, created_at = excluded.created_at",
           {user_id, token, now});
}

void drop_calendar_token(Connection& c, const std::string& user_id) {
    c.exec("DELETE FROM calendar_feeds WHERE user_id = $1", {user_id});
}

std::string store_image(Connection& c, const std::string& owner_id, const std::string& content_type,
                        Blob bytes, std::int64_t now) {
    std::string id = new_uuid();
    c.exec("INSERT INTO images (id, owner_id, content_type, bytes, created_at) VALUES ($1, $2, $3, $4, $5)",
           {id, owner_id, content_type, std::move(bytes), now});
    return id;
}

std::optional<StoredImage> load_image(Connection& c, const std::string& image_id) {
    const auto row = c.query_one("SELECT content_type, bytes FROM images WHERE id = $1", {image_id});
    if (!row) {
        return std::nullopt;
    }
    return StoredImage{row->text(0), row->blob(1)};
}

void replace_avatar(Connection& c, const std::string& user_id, const std::optional<std::string>& image_id,
                    std::int64_t now) {
    const auto previous = c.query_one("SELECT avatar_id FROM users WHERE id = $1", {user_id});
    const Value next = image_id ? Value(*image_id) : Value(nullptr);
    c.exec("UPDATE users SET avatar_id = $2, updated_at = $3 WHERE id = $1", {user_id, next, now});
    if (previous && !previous->is_null(0) && previous->text(0) != image_id) {
        c.exec("DELETE FROM images WHERE id = $1 AND owner_id = $2", {previous->text(0), user_id});
    }
}

} // namespace vantle::server
