#include "account_schema.hpp"

#include <string>
#include <string_view>

namespace vantle::server {

namespace {

// Times are milliseconds since 1970 (UTC) in BIGINT columns, flags 0/1 in INTEGER columns: one text for
// both dialects except for binary data. Tokens and codes are kept as digests only (tokens.hpp, codes.hpp).
// - sign_ins: one per device and log-in, the family of its refresh tokens, revoked as a whole.
// - refresh_tokens: a used one stays until it expires, since presenting it again is how theft shows.
// - email_codes: at most one live code per account and purpose ("verify", "reset"); a new one replaces it.
// - images: pictures live in the database under ids the server makes; a client's file name is never a path.
// - projects: the record's own fields plus the owner (team membership and the caller's role come later).
constexpr std::string_view kTables = R"sql(
CREATE TABLE users (
 id TEXT PRIMARY KEY,
 email TEXT NOT NULL UNIQUE,
 name TEXT NOT NULL,
 password_hash TEXT NOT NULL,
 email_verified INTEGER NOT NULL DEFAULT 0,
 avatar_id TEXT,
 created_at BIGINT NOT NULL,
 updated_at BIGINT NOT NULL);
CREATE TABLE sign_ins (
 id TEXT PRIMARY KEY,
 user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
 created_at BIGINT NOT NULL,
 revoked_at BIGINT);
CREATE INDEX sign_ins_user ON sign_ins(user_id);
CREATE TABLE refresh_tokens (
 token_hash TEXT PRIMARY KEY,
 sign_in_id TEXT NOT NULL REFERENCES sign_ins(id) ON DELETE CASCADE,
 user_id TEXT NOT NULL,
 expires_at BIGINT NOT NULL,
 used_at BIGINT);
CREATE INDEX refresh_tokens_sign_in ON refresh_tokens(sign_in_id);
CREATE INDEX refresh_tokens_user ON refresh_tokens(user_id);
CREATE TABLE access_tokens (
 token_hash TEXT PRIMARY KEY,
 sign_in_id TEXT NOT NULL REFERENCES sign_ins(id) ON DELETE CASCADE,
 user_id TEXT NOT NULL,
 expires_at BIGINT NOT NULL);
CREATE INDEX access_tokens_sign_in ON access_tokens(sign_in_id);
CREATE INDEX access_tokens_user ON access_tokens(user_id);
CREATE TABLE email_codes (
 user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
 purpose TEXT NOT NULL,
 code_hash TEXT NOT NULL,
 expires_at BIGINT NOT NULL,
 attempts INTEGER NOT NULL DEFAULT 0,
 PRIMARY KEY (user_id, purpose));
CREATE TABLE user_settings (
 user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
 settings TEXT NOT NULL,
 updated_at BIGINT NOT NULL);
CREATE TABLE calendar_feeds (
 user_id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
 token TEXT NOT NULL UNIQUE,
 created_at BIGINT NOT NULL);
CREATE TABLE images (
 id TEXT PRIMARY KEY,
 owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
 content_type TEXT NOT NULL,
 bytes BLOB NOT NULL,
 created_at BIGINT NOT NULL);
CREATE INDEX images_owner ON images(owner_id);
CREATE TABLE projects (
 id TEXT PRIMARY KEY,
 owner_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
 name TEXT NOT NULL,
 color TEXT NOT NULL,
 is_inbox INTEGER NOT NULL DEFAULT 0,
 workspace_id TEXT,
 description TEXT NOT NULL DEFAULT '',
 is_favorite INTEGER NOT NULL DEFAULT 0,
 archived INTEGER NOT NULL DEFAULT 0,
 icon TEXT,
 logo TEXT,
 key TEXT,
 restricted INTEGER,
 sprints_enabled INTEGER,
 sprint_weeks INTEGER);
CREATE INDEX projects_owner ON projects(owner_id);
CREATE UNIQUE INDEX projects_one_inbox ON projects(owner_id) WHERE is_inbox = 1;
)sql";

} // namespace

Migration account_migration(int version) {
    // PostgreSQL's name for binary data is the one difference.
    static const std::string postgres = [] {
        std::string text(kTables);
        const std::string_view from = " BLOB ";
        text.replace(text.find(from), from.size(), " BYTEA ");
        return text;
    }();
    return {version, kTables, postgres};
}

} // namespace vantle::server
