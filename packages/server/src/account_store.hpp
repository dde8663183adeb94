#pragma once

// The rows of an account: the user, its e-mail codes, settings, calendar feed and pictures. Each function
// is one or a few statements on the caller's connection; callers group them in transactions.

#include "codes.hpp"
#include "database.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace vantle::server {

struct UserRecord {
    std::string id;
    std::string email;
    std::string name;
    std::string password_hash;
    bool email_verified = false;
    std::optional<std::string> avatar_id;
};

// The `User` record: id, email, name, emailVerified and, when there is a photo, avatarUrl.
nlohmann::json user_json(const UserRecord& user);

// The address a stored picture is served at.
std::string image_path(const std::string& image_id);

std::optional<UserRecord> find_user(Connection& c, const std::string& id);
std::optional<UserRecord> find_user_by_email(Connection& c, const std::string& email);

// Adds the user with their Inbox project. A taken address throws DatabaseError of kind Unique.
UserRecord create_user(Connection& c, const std::string& email, const std::string& name,
                       const std::string& password_hash, std::int64_t now);

void set_password_hash(Connection& c, const std::string& user_id, const std::string& hash, std::int64_t now);
void mark_email_verified(Connection& c, const std::string& user_id, std::int64_t now);
void set_user_name(Connection& c, const std::string& user_id, const std::string& name, std::int64_t now);

// E-mail codes: storing one replaces the account's earlier code for the same purpose.
void store_code(Connection& c, const std::string& user_id, CodePurpose purpose, const std::string& hash,
                std::int64_t expires_at);
std::optional<StoredCode> load_code(Connection& c, const std::string& user_id, CodePurpose purpose);
void count_wrong_code(Connection& c, const std::string& user_id, CodePurpose purpose);
void drop_code(Connection& c, const std::string& user_id, CodePurpose purpose);

// The settings object as stored (an empty object when none was saved).
nlohmann::json load_settings(Connection& c, const std::string& user_id);
void save_settings(Connection& c, const std::string& user_id, const nlohmann::json& settings,
                   std::int64_t now);

std::optional<std::string> calendar_token(Connection& c, const std::string& user_id);
void set_calendar_token(Connection& c, const std::string& user_id, const std::string& token,
                        std::int64_t now);
void drop_calendar_token(Connection& c, const std::string& user_id);

struct StoredImage {
    std::string content_type;
    Blob bytes;
};

// Stores a picture under a new id and answers the id.
std::string store_image(Connection& c, const std::string& owner_id, const std::string& content_type,
                        Blob bytes, std::int64_t now);
std::optional<StoredImage> load_image(Connection& c, const std::string& image_id);

// Points the user's photo at `image_id` (or at none) and deletes the picture it replaces.
void replace_avatar(Connection& c, const std::string& user_id, const std::optional<std::string>& image_id,
                    std::int64_t now);

} // namespace vantle::server
