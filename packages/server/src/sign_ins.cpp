#include "sign_ins.hpp"

#include "tokens.hpp"

namespace vantle::server {

namespace {

std::int64_t after(std::int64_t now, std::chrono::seconds span) {
    return now + std::chrono::duration_cast<std::chrono::milliseconds>(span).count();
}

IssuedTokens issue_tokens(Connection& c, const std::string& sign_in_id, const std::string& user_id,
                          std::int64_t now, SessionLifetimes life) {
    IssuedTokens tokens{new_token(), new_token(), after(now, life.access)};
    c.exec("INSERT INTO access_tokens (token_hash, sign_in_id, user_id, expires_at) VALUES ($1, $2, $3, $4)",
           {token_hash(tokens.access_token), sign_in_id, user_id, tokens.access_expires_at});
    c.exec("INSERT INTO refresh_tokens (token_hash, sign_in_id, user_id, expires_at) VALUES ($1, $2, $3, $4)",
           {token_hash(tokens.refresh_token), sign_in_id, user_id, after(now, life.refresh)});
    // Expired rows of this user are of no further use; clearing them here keeps the tables small without
    // a sweeper of its own.
    c.exec("DELETE FROM access_tokens WHERE user_id = $1 AND expires_at <= $2", {user_id, now});
    c.exec("DELETE FROM refresh_tokens WHERE user_id = $1 AND expires_at <= $2", {user_id, now});
    return tokens;
}

void revoke(Connection& c, const std::string& sign_in_id, std::int64_t now) {
    c.exec("UPDATE sign_ins SET revoked_at = $2 WHERE id = $1 AND revoked_at IS NULL", {sign_in_id, now});
    c.exec("DELETE FROM access_tokens WHERE sign_in_id = $1", {sign_in_id});
}

} // namespace

IssuedTokens start_sign_in(Connection& c, const std::string& user_id, std::int64_t now,
                           SessionLifetimes life) {
    const std::string sign_in_id = new_uuid();
    c.exec("INSERT INTO sign_ins (id, user_id, created_at) VALUES ($1, $2, $3)", {sign_in_id, user_id, now});
    return issue_tokens(c, sign_in_id, user_id, now, life);
}

Rotation rotate_refresh_token(Connection& c, std::string_view refresh_token, std::int64_t now,
                              SessionLifetimes life) {
    const std::string hash = token_hash(refresh_token);
    return c.with_transaction([&](Connection& tx) {
        const auto row =
            tx.query_one("SELECT r.token_hash, r.sign_in_id, r.user_id, r.expires_at, r.used_at, "
                         "s.revoked_at FROM refresh_tokens r JOIN sign_ins s ON s.id = r.sign_in_id "
                         "WHERE r.token_hash = $1",
                         {hash});
        Rotation result;
        if (!row || !same_digest(row->text(0), hash)) {
            return result;
        }
        const std::string sign_in_id = row->text(1);
        result.user_id = row->text(2);
        if (!row->is_null(5)) {
            result.outcome = RefreshOutcome::Revoked;
            return result;
        }
        // Taking the token is one conditional update: of two requests racing with the same token, exactly
        // one gets it and the other counts as a reuse.
        const bool unused = !row->opt_int64(4).has_value();
        const bool taken =
            unused &&
            tx.exec("UPDATE refresh_tokens SET used_at = $2 WHERE token_hash = $1 AND used_at IS NULL",
                    {hash, now}) == 1;
        if (!taken) {
            revoke(tx, sign_in_id, now);
            result.outcome = RefreshOutcome::Reused;
            return result;
        }
        if (row->int64(3) <= now) {
            result.outcome = RefreshOutcome::Expired;
            return result;
        }
        result.tokens = issue_tokens(tx, sign_in_id, result.user_id, now, life);
        result.outcome = RefreshOutcome::Rotated;
        return result;
    });
}

void end_sign_in(Connection& c, std::string_view refresh_token, std::int64_t now) {
    c.with_transaction([&](Connection& tx) {
        const auto row = tx.query_one("SELECT sign_in_id FROM refresh_tokens WHERE token_hash = $1",
                                      {token_hash(refresh_token)});
        if (row) {
            revoke(tx, row->text(0), now);
        }
    });
}

void end_all_sign_ins(Connection& c, const std::string& user_id, std::int64_t now) {
    c.exec("UPDATE sign_ins SET revoked_at = $2 WHERE user_id = $1 AND revoked_at IS NULL", {user_id, now});
    c.exec("DELETE FROM access_tokens WHERE user_id = $1", {user_id});
}

std::optional<std::string> user_of_access_token(Connection& c, std::string_view access_token,
                                                std::int64_t now) {
    const std::string hash = token_hash(access_token);
    const auto row = c.query_one("SELECT a.token_hash, a.user_id, a.expires_at FROM access_tokens a "
                                 "JOIN sign_ins s ON s.id = a.sign_in_id "
                                 "WHERE a.token_hash = $1 AND s.revoked_at IS NULL",
                                 {hash});
    if (!row || !same_digest(row->text(0), hash) || row->int64(2) <= now) {
        return std::nullopt;
    }
    return row->text(1);
}

} // namespace vantle::server
