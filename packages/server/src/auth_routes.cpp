// POST /v1/auth/…: sign-up, sign-in, the session's refresh and end, e-mail confirmation and a new
// password by e-mailed code. Tokens and codes travel only in bodies and the mail; nothing here logs them.

#include "account_input.hpp"
#include "account_mail.hpp"
#include "account_store.hpp"
#include "accounts.hpp"
#include "api_error.hpp"
#include "codes.hpp"
#include "moments.hpp"
#include "passwords.hpp"

#include <utility>
#include <vector>

namespace vantle::server {

namespace {

using boost::asio::awaitable;
using namespace std::chrono_literals;

// How often each thing may happen. Failures count per account and per network address: the first stops
// guessing one account's password, the second one machine guessing many accounts' passwords.
constexpr ThrottleRule kSignInFailuresPerAccount{10, 15min};
constexpr ThrottleRule kSignInFailuresPerAddress{50, 15min};
constexpr ThrottleRule kCodeFailuresPerAccount{10, 15min};
constexpr ThrottleRule kCodeFailuresPerAddress{50, 15min};
constexpr ThrottleRule kCodeMailGap{1, 60s}; // the screens count down 60 s before offering another code
constexpr ThrottleRule kCodeMailsPerAccount{5, 1h};
constexpr ThrottleRule kCodeMailsPerAddress{30, 1h};
constexpr int kResendIn = 60;

const char* const kCheckFields = "Check the highlighted fields.";
const char* const kCodeField = "Enter the 6-digit code from the email.";
const char* const kWrongCode = "That code isn't right. Check the email and try again.";
const char* const kExpiredCode = "That code has expired. Send a new code.";
const char* const kSpentCode = "Too many wrong codes. Send a new code.";

struct Limit {
    std::string key;
    ThrottleRule rule;
};

// The longest wait any of the limits asks for, or nothing when all allow one more.
awaitable<std::optional<std::chrono::seconds>> blocked(Accounts& acc, const std::vector<Limit>& limits) {
    co_return co_await acc.db().run([&](Connection& c) {
        std::optional<std::chrono::seconds> wait;
        for (const auto& limit : limits) {
            if (auto w = acc.throttle().blocked(c, limit.key, limit.rule); w && (!wait || *w > *wait)) {
                wait = w;
            }
        }
        return wait;
    });
}

awaitable<void> record(Accounts& acc, const std::vector<Limit>& limits) {
    co_await acc.db().run([&](Connection& c) {
        c.with_transaction([&](Connection& tx) {
            for (const auto& limit : limits) {
                acc.throttle().record(tx, limit.key, limit.rule);
            }
        });
    });
}

awaitable<void> clear_limit(Accounts& acc, const std::string& key) {
    co_await acc.db().run([&](Connection& c) { Throttle::clear(c, key); });
}

Response refuse(const ApiError& error) {
    return to_response(error);
}

Response too_many(std::chrono::seconds wait) {
    return to_response(api_error::too_many_requests(static_cast<int>(wait.count())));
}

ApiError code_error(CodeCheck check) {
    switch (check) {
    case CodeCheck::Expired:
        return {400, "code_expired", kExpiredCode, {{"code", kExpiredCode}}, 0};
    case CodeCheck::Exhausted:
        return {400, "code_exhausted", kSpentCode, {{"code", kSpentCode}}, 0};
    case CodeCheck::Right:
    case CodeCheck::Wrong:
        break;
    }
    return {400, "invalid_code", kWrongCode, {{"code", kWrongCode}}, 0};
}

nlohmann::json session_json(const IssuedTokens& tokens, const UserRecord& user) {
    return {{"accessToken", tokens.access_token},
            {"refreshToken", tokens.refresh_token},
            {"expiresAt", format_moment(tokens.access_expires_at)},
            {"user", user_json(user)}};
}

Response session_ended() {
    return to_response({401, "session_ended", "Your session has ended. Sign in again.", {}, 0});
}

// The mail limits of one address: the gap between two codes, the hourly cap, and the cap per network
// address. Keyed by the e-mail address whether or not it has an account, so the answer is the same.
std::vector<Limit> code_mail_limits(const char* purpose, const std::string& email,
                                    const std::string& address) {
    return {{std::string("mail-gap:") + purpose + ":" + email, kCodeMailGap},
            {std::string("mail:") + purpose + ":" + email, kCodeMailsPerAccount},
            {"mail@" + address, kCodeMailsPerAddress}};
}

Route post(std::string pattern, Auth auth, Handler handler) {
    return route(Method::Post, std::move(pattern), auth, Body::Json, std::move(handler));
}

awaitable<Response> signup(Accounts& acc, Request& req) {
    const std::string email = normalize_email(string_field(req.json, "email"));
    const std::string name = trim_text(string_field(req.json, "name"));
    const std::string password = string_field(req.json, "password");
    FieldErrors fields;
    if (auto problem = name_problem(name)) {
        fields["name"] = *problem;
    }
    if (auto problem = email_problem(email)) {
        fields["email"] = *problem;
    }
    if (auto problem = password_problem(password)) {
        fields["password"] = *problem;
    }
    if (!fields.empty()) {
        co_return refuse(api_error::validation(kCheckFields, fields));
    }
    const auto hashing = [password] { return hash_password(password); };
    const auto hash = co_await acc.off_thread(hashing);
    if (!hash) {
        co_return refuse(api_error::internal());
    }
    const std::int64_t now = acc.now();
    const std::string code = new_code();
    const auto life = acc.lifetimes();
    struct Created {
        std::optional<UserRecord> user;
        IssuedTokens tokens;
    };
    std::optional<Created> created;
    try {
        created = co_await acc.db().run([&](Connection& c) {
            return c.with_transaction([&](Connection& tx) {
                Created out;
                if (find_user_by_email(tx, email)) {
                    return out;
                }
                out.user = create_user(tx, email, name, *hash, now);
                store_code(
                    tx, out.user->id, CodePurpose::Verify, code_hash(out.user->id, CodePurpose::Verify, code),
                    now + std::chrono::duration_cast<std::chrono::milliseconds>(kCodeLifetime).count());
                out.tokens = start_sign_in(tx, out.user->id, now, life);
                return out;
            });
        });
    } catch (const DatabaseError& e) {
        if (e.kind() != DbErrorKind::Unique) {
            throw;
        }
        created.reset(); // two sign-ups with one address at once: the second meets the unique index
    }
    if (!created || !created->user) {
        const char* taken = "An account with this email already exists. Sign in instead.";
        co_return refuse({409, "email_taken", taken, {{"email", taken}}, 0});
    }
    co_await record(acc, code_mail_limits("verify", email, req.remote_address));
    acc.mailer().send(verification_mail(email, name, code));
    co_return Response::json(session_json(created->tokens, *created->user));
}

awaitable<Response> login(Accounts& acc, Request& req) {
    const std::string email = normalize_email(string_field(req.json, "email"));
    const std::string password = string_field(req.json, "password");
    FieldErrors fields;
    if (auto problem = email_problem(email)) {
        fields["email"] = *problem;
    }
    if (password.empty()) {
        fields["password"] = "Enter your password.";
    }
    if (!fields.empty()) {
        co_return refuse(api_error::validation(kCheckFields, fields));
    }
    const std::vector<Limit> limits = {{"sign-in:" + email, kSignInFailuresPerAccount},
                                       {"sign-in@" + req.remote_address, kSignInFailuresPerAddress}};
    if (auto wait = co_await blocked(acc, limits)) {
        co_return too_many(*wait);
    }
    auto user = co_await acc.db().run([&](Connection& c) { return find_user_by_email(c, email); });
    const std::string stored = user ? user->password_hash : acc.decoy_hash();
    const auto checking = [stored, password] { return verify_password(stored, password); };
    const auto check = co_await acc.off_thread(checking);
    if (!user || check == PasswordCheck::Wrong) {
        co_await record(acc, limits);
        co_return refuse({401, "invalid_credentials", "Wrong email or password.", {}, 0});
    }
    co_await clear_limit(acc, "sign-in:" + email);
    const std::int64_t now = acc.now();
    if (check == PasswordCheck::RightButWeak) {
        // The password is in hand only now: the stored hash is brought up to today's cost.
        const auto rehash = [password] { return hash_password(password); };
        if (const auto stronger = co_await acc.off_thread(rehash)) {
            co_await acc.db().run([&](Connection& c) { set_password_hash(c, user->id, *stronger, now); });
        }
    }
    const auto life = acc.lifetimes();
    const auto tokens = co_await acc.db().run([&](Connection& c) {
        return c.with_transaction([&](Connection& tx) { return start_sign_in(tx, user->id, now, life); });
    });
    co_return Response::json(session_json(tokens, *user));
}

awaitable<Response> refresh(Accounts& acc, Request& req) {
    const std::string token = string_field(req.json, "refreshToken");
    if (token.empty()) {
        co_return session_ended();
    }
    const std::int64_t now = acc.now();
    const auto life = acc.lifetimes();
    struct Refreshed {
        Rotation rotation;
        std::optional<UserRecord> user;
    };
    const auto result = co_await acc.db().run([&](Connection& c) {
        Refreshed out{rotate_refresh_token(c, token, now, life), std::nullopt};
        if (out.rotation.outcome == RefreshOutcome::Rotated) {
            out.user = find_user(c, out.rotation.user_id);
        }
        return out;
    });
    if (result.rotation.outcome != RefreshOutcome::Rotated || !result.user || !result.rotation.tokens) {
        co_return session_ended();
    }
    co_return Response::json(session_json(*result.rotation.tokens, *result.user));
}

awaitable<Response> logout(Accounts& acc, Request& req) {
    const std::string token = string_field(req.json, "refreshToken");
    if (!token.empty()) {
        const std::int64_t now = acc.now();
        co_await acc.db().run([&](Connection& c) { end_sign_in(c, token, now); });
    }
    co_return Response::no_content();
}

awaitable<Response> verify(Accounts& acc, Request& req) {
    const std::string code = trim_text(string_field(req.json, "code"));
    if (!is_code_text(code)) {
        co_return refuse(api_error::validation(kCodeField, {{"code", kCodeField}}));
    }
    const std::string user_id = req.user_id.value_or("");
    const std::vector<Limit> limits = {{"code:" + user_id, kCodeFailuresPerAccount},
                                       {"code@" + req.remote_address, kCodeFailuresPerAddress}};
    if (auto wait = co_await blocked(acc, limits)) {
        co_return too_many(*wait);
    }
    const std::int64_t now = acc.now();
    struct Verified {
        std::optional<UserRecord> user;
        CodeCheck check = CodeCheck::Wrong;
    };
    const auto result = co_await acc.db().run([&](Connection& c) {
        return c.with_transaction([&](Connection& tx) {
            Verified out{find_user(tx, user_id), CodeCheck::Wrong};
            if (!out.user || out.user->email_verified) {
                out.check = CodeCheck::Right; // confirming twice changes nothing
                return out;
            }
            const auto stored = load_code(tx, user_id, CodePurpose::Verify);
            out.check = stored ? check_code(*stored, user_id, CodePurpose::Verify, code, from_millis(now))
                               : CodeCheck::Expired;
            if (out.check == CodeCheck::Wrong) {
                count_wrong_code(tx, user_id, CodePurpose::Verify);
            } else if (out.check == CodeCheck::Right) {
                mark_email_verified(tx, user_id, now);
                drop_code(tx, user_id, CodePurpose::Verify);
                out.user->email_verified = true;
            }
            return out;
        });
    });
    if (!result.user) {
        co_return session_ended();
    }
    if (result.check != CodeCheck::Right) {
        co_await record(acc, limits);
        co_return refuse(code_error(result.check));
    }
    co_return Response::json(user_json(*result.user));
}

awaitable<Response> resend(Accounts& acc, Request& req) {
    const std::string user_id = req.user_id.value_or("");
    const auto user = co_await acc.db().run([&](Connection& c) { return find_user(c, user_id); });
    if (!user) {
        co_return session_ended();
    }
    if (user->email_verified) {
        co_return Response::json(nlohmann::json::object()); // nothing left to confirm
    }
    const auto limits = code_mail_limits("verify", user->email, req.remote_address);
    if (auto wait = co_await blocked(acc, limits)) {
        co_return too_many(*wait);
    }
    co_await record(acc, limits);
    const std::string code = new_code();
    const std::int64_t expires =
        acc.now() + std::chrono::duration_cast<std::chrono::milliseconds>(kCodeLifetime).count();
    co_await acc.db().run([&](Connection& c) {
        store_code(c, user_id, CodePurpose::Verify, code_hash(user_id, CodePurpose::Verify, code), expires);
    });
    acc.mailer().send(verification_mail(user->email, user->name, code));
    co_return Response::json({{"resendIn", kResendIn}});
}

awaitable<Response> forgot(Accounts& acc, Request& req) {
    const std::string email = normalize_email(string_field(req.json, "email"));
    if (auto problem = email_problem(email)) {
        co_return refuse(api_error::validation(kCheckFields, {{"email", *problem}}));
    }
    // Everything below answers alike for an address with and without an account: the same limits, the
    // same body. Only the mail differs, and it goes to the address's owner.
    const auto limits = code_mail_limits("reset", email, req.remote_address);
    if (auto wait = co_await blocked(acc, limits)) {
        co_return too_many(*wait);
    }
    co_await record(acc, limits);
    const std::string code = new_code();
    const std::int64_t expires =
        acc.now() + std::chrono::duration_cast<std::chrono::milliseconds>(kCodeLifetime).count();
    const bool known = co_await acc.db().run([&](Connection& c) {
        const auto user = find_user_by_email(c, email);
        if (user) {
            store_code(c, user->id, CodePurpose::Reset, code_hash(user->id, CodePurpose::Reset, code),
                       expires);
        }
        return user.has_value();
    });
    if (known) {
        acc.mailer().send(reset_mail(email, code));
    }
    co_return Response::json({{"resendIn", kResendIn}});
}

awaitable<Response> reset(Accounts& acc, Request& req) {
    const std::string email = normalize_email(string_field(req.json, "email"));
    const std::string code = trim_text(string_field(req.json, "code"));
    const std::string password = string_field(req.json, "password");
    FieldErrors fields;
    if (auto problem = email_problem(email)) {
        fields["email"] = *problem;
    }
    if (!is_code_text(code)) {
        fields["code"] = kCodeField;
    }
    if (auto problem = password_problem(password)) {
        fields["password"] = *problem;
    }
    if (!fields.empty()) {
        co_return refuse(api_error::validation(kCheckFields, fields));
    }
    const std::vector<Limit> limits = {{"code:" + email, kCodeFailuresPerAccount},
                                       {"code@" + req.remote_address, kCodeFailuresPerAddress}};
    if (auto wait = co_await blocked(acc, limits)) {
        co_return too_many(*wait);
    }
    const std::int64_t now = acc.now();
    // First the code is judged and, when right, used up in one transaction, so it serves one reset only.
    struct Judged {
        std::optional<UserRecord> user;
        CodeCheck check = CodeCheck::Wrong;
    };
    const auto judged = co_await acc.db().run([&](Connection& c) {
        return c.with_transaction([&](Connection& tx) {
            Judged out{find_user_by_email(tx, email), CodeCheck::Wrong};
            if (!out.user) {
                return out;
            }
            const auto stored = load_code(tx, out.user->id, CodePurpose::Reset);
            if (!stored) {
                return out; // never asked for: the same answer as a wrong code
            }
            out.check = check_code(*stored, out.user->id, CodePurpose::Reset, code, from_millis(now));
            if (out.check == CodeCheck::Wrong) {
                count_wrong_code(tx, out.user->id, CodePurpose::Reset);
            } else if (out.check == CodeCheck::Right) {
                drop_code(tx, out.user->id, CodePurpose::Reset);
            }
            return out;
        });
    });
    if (!judged.user || judged.check != CodeCheck::Right) {
        co_await record(acc, limits);
        co_return refuse(code_error(judged.check));
    }
    const auto hashing = [password] { return hash_password(password); };
    const auto hash = co_await acc.off_thread(hashing);
    if (!hash) {
        co_return refuse(api_error::internal());
    }
    UserRecord user = *judged.user;
    const auto life = acc.lifetimes();
    // The code proves the address too. Every other sign-in ends: whoever knew the old password is out.
    const auto tokens = co_await acc.db().run([&](Connection& c) {
        return c.with_transaction([&](Connection& tx) {
            set_password_hash(tx, user.id, *hash, now);
            mark_email_verified(tx, user.id, now);
            drop_code(tx, user.id, CodePurpose::Verify);
            end_all_sign_ins(tx, user.id, now);
            return start_sign_in(tx, user.id, now, life);
        });
    });
    user.email_verified = true;
    co_await clear_limit(acc, "code:" + email);
    co_return Response::json(session_json(tokens, user));
}

} // namespace

std::vector<Route> auth_routes(const std::shared_ptr<Accounts>& accounts) {
    const auto bind = [accounts](awaitable<Response> (*fn)(Accounts&, Request&)) -> Handler {
        return [accounts, fn](Request& req) { return fn(*accounts, req); };
    };
    return {
        post("/v1/auth/signup", Auth::None, bind(signup)),
        post("/v1/auth/login", Auth::None, bind(login)),
        post("/v1/auth/refresh", Auth::None, bind(refresh)),
        post("/v1/auth/logout", Auth::None, bind(logout)),
        post("/v1/auth/verify", Auth::Required, bind(verify)),
        route(Method::Post, "/v1/auth/resend", Auth::Required, Body::None, bind(resend)),
        post("/v1/auth/forgot", Auth::None, bind(forgot)),
        post("/v1/auth/reset", Auth::None, bind(reset)),
    };
}

} // namespace vantle::server
