// Accounts and sessions through the real server on loopback, over SQLite and PostgreSQL: the codes come
// from the mail outbox the server writes, as a person would read them.

#include "database.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace vantle::server::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The password behind every signup() call and the default of login(). At 15 characters it clears
// the 8-character minimum, so a refused sign-up in these tests is about another field.
const std::string kPassword = "correct horse 1";

// Each test runs once per back end against a server that SetUp starts and TearDown stops. The
// helpers reach that server in three ways: over HTTP, through the files in its outbox, and
// straight into its database.
class AccountsTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        // Skipping leaves `server` empty. TearDown still runs after a skip, which is why it checks
        // before using it.
        if (GetParam() == Backend::Postgres && !postgres_url()) {
            GTEST_SKIP() << "VANTLE_TEST_PG_URL is not set (scripts/test.sh starts a PostgreSQL and sets it)";
        }
        server.emplace(GetParam());
    }
    void TearDown() override {
        if (server && server->running()) {
            // A clean exit is part of each test: a status other than 0 fails it and prints the
            // server's log.
            EXPECT_EQ(server->stop(), 0) << server->log();
        }
    }

    // A null body sends no bytes at all, while json::object() sends `{}`. The JSON content type
    // goes along either way.
    HttpResponse call(const std::string& method, const std::string& path, const json& body = nullptr,
                      const std::string& access_token = {}) {
        HeaderList headers = {{"Content-Type", "application/json"}};
        if (!access_token.empty()) {
            headers.emplace_back("Authorization", "Bearer " + access_token);
        }
        return http_request(server->port(), method, path, body.is_null() ? std::string() : body.dump(),
                            headers);
    }

    // Every message the server wrote to `to`, oldest first.
    std::vector<std::string> mails_to(const std::string& to) const {
        std::vector<fs::path> files;
        // No directory is read as no mail yet, so a caller that polls can start before the first
        // message.
        if (fs::exists(server->outbox_dir())) {
            for (const auto& entry : fs::directory_iterator(server->outbox_dir())) {
                // Files with another ending are passed over.
                if (entry.path().extension() == ".eml") {
                    files.push_back(entry.path());
                }
            }
        }
        // Directory order is arbitrary. Sorting by path gives the oldest first as long as the file
        // names sort in the order of writing.
        std::ranges::sort(files);
        std::vector<std::string> out;
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            // The line breaks on both sides make this match the whole header line, so neither a
            // longer address nor a `Reply-To:` line counts.
            if (text.str().find("\r\nTo: " + to + "\r\n") != std::string::npos) {
                out.push_back(text.str());
            }
        }
        return out;
    }

    // The code of the `n`th message to `to` (1 = first), waiting for the mailer's thread to write it.
    std::string code_from_mail(const std::string& to, std::size_t n = 1) const {
        // Looks every 20 ms for up to 15 seconds, so a quick mail costs little time and a lost one
        // cannot hang the run.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (mails_to(to).size() < n && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const auto mails = mails_to(to);
        if (mails.size() < n) {
            // The fatal ASSERT macros only work in functions returning void, so this records a
            // failure and hands back an empty code, which then fails in the caller's checks as
            // well.
            ADD_FAILURE() << "no mail number " << n << " to " << to;
            return {};
        }
        // Searches only what follows the first blank line, as the date and message id in the
        // headers contain digits too.
        const std::string body = mails[n - 1].substr(mails[n - 1].find("\r\n\r\n") + 4);
        std::smatch match;
        // Exactly six digits: the groups on either side demand a non-digit or the edge of the
        // text, so `1234567` has no match. The code itself is group 2.
        static const std::regex kCode("(^|[^0-9])([0-9]{6})([^0-9]|$)");
        if (!std::regex_search(body, match, kCode)) {
            ADD_FAILURE() << "no code in " << body;
            return {};
        }
        return match[2];
    }

    // Creates an account and returns its session: the user, an access token, a refresh token and
    // the expiry. Signing up also starts a sign-in and mails a first code, so later mails to the
    // address count from 2.
    json signup(const std::string& email, const std::string& name = "Ann Lee") {
        const auto r =
            call("POST", "/v1/auth/signup", {{"email", email}, {"name", name}, {"password", kPassword}});
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json();
    }

    json login(const std::string& email, const std::string& password = kPassword) {
        const auto r = call("POST", "/v1/auth/login", {{"email", email}, {"password", password}});
        EXPECT_EQ(r.status, 200) << r.body;
        return r.json();
    }

    // Tells whether a session's access token is still accepted: 200 when it is, 401 when not.
    int me_status(const json& session) {
        return call("GET", "/v1/me", nullptr, session["accessToken"].get<std::string>()).status;
    }

    // Returns the raw response, not the session, because many callers expect a refusal.
    HttpResponse refresh(const json& session) {
        return call("POST", "/v1/auth/refresh", {{"refreshToken", session["refreshToken"]}});
    }

    // Changes rows behind the server's back: the way a test moves time forward for one record.
    void sql(const char* statement, const std::string& param) {
        // Opens the server's own database a second time for a single statement; `param` becomes
        // its $1.
        const auto db = Database::open(server->database_url(), {.threads = 1});
        db->run_sync([&](Connection& c) { c.exec(statement, {param}); });
    }

    // Optional because the server can only be started once SetUp knows the back end is available.
    std::optional<ServerProcess> server;
};

// Checks the status and the `error.code` of a refusal. The failed ASSERT below leaves only this
// helper, and the test goes on.
void expect_error(const HttpResponse& r, int status, const std::string& code) {
    EXPECT_EQ(r.status, status) << r.body;
    // With exceptions off, a body that is not JSON gives a discarded value, which fails the
    // is_object check and shows the body instead of ending the test with a parse error.
    const auto body = json::parse(r.body, nullptr, false);
    ASSERT_TRUE(body.is_object() && body.contains("error")) << r.body;
    EXPECT_EQ(body["error"]["code"], code) << r.body;
}

TEST_P(AccountsTest, SignUpThenTheMailedCodeConfirmsTheAddress) {
    // The odd spacing and capitals are deliberate: the address should come back trimmed and in
    // lower case, the name trimmed with its capitals kept.
    const auto session = signup("  Ann@Example.COM ", "  Ann Lee ");
    EXPECT_EQ(session["user"]["email"], "ann@example.com");
    EXPECT_EQ(session["user"]["name"], "Ann Lee");
    EXPECT_EQ(session["user"]["emailVerified"], false);
    EXPECT_FALSE(session["user"].contains("avatarUrl"));
    // 43 characters is what 32 random bytes take in unpadded base64url.
    EXPECT_EQ(session["accessToken"].get<std::string>().size(), 43U);
    EXPECT_NE(session["accessToken"], session["refreshToken"]);
    // expiresAt is a moment about 15 minutes ahead.
    EXPECT_TRUE(std::regex_match(session["expiresAt"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)")))
        << session["expiresAt"];

    const auto mail = mails_to("ann@example.com");
    const std::string code = code_from_mail("ann@example.com");
    ASSERT_EQ(code.size(), 6U);
    const std::string token = session["accessToken"];
    // Picks a code sure to differ from the mailed one, even if that happens to be 000000.
    const std::string wrong = code == "000000" ? "000001" : "000000";
    const auto refused = call("POST", "/v1/auth/verify", {{"code", wrong}}, token);
    expect_error(refused, 400, "invalid_code");
    EXPECT_TRUE(refused.json()["error"]["fields"].contains("code"));
    // The right code without an access token is refused: a code counts only together with the
    // session of its account.
    expect_error(call("POST", "/v1/auth/verify", {{"code", code}}), 401, "unauthorized");

    // The right code still works after one wrong answer, so a single typing mistake does not use
    // it up.
    const auto verified = call("POST", "/v1/auth/verify", {{"code", code}}, token);
    ASSERT_EQ(verified.status, 200) << verified.body;
    EXPECT_EQ(verified.json()["emailVerified"], true);
    EXPECT_EQ(verified.json()["id"], session["user"]["id"]);
    EXPECT_EQ(call("GET", "/v1/me", nullptr, token).json()["emailVerified"], true);

    // The account came with its Inbox.
    const auto db = Database::open(server->database_url(), {.threads = 1});
    const auto inbox = db->run_sync([&](Connection& c) {
        return c.query("SELECT name, color FROM projects WHERE owner_id = $1 AND is_inbox = 1",
                       {session["user"]["id"].get<std::string>()});
    });
    // Exactly one: neither none nor a second Inbox.
    ASSERT_EQ(inbox.rows.size(), 1U);
    EXPECT_EQ(inbox.rows[0].text(0), "Inbox");

    // One address, one account, however it is typed.
    const auto again = call("POST", "/v1/auth/signup",
                            {{"email", "ANN@example.com"}, {"name", "Other"}, {"password", kPassword}});
    expect_error(again, 409, "email_taken");
    EXPECT_TRUE(again.json()["error"]["fields"].contains("email"));
}

// If the two refusals differed, anyone could find out which addresses have an account.
TEST_P(AccountsTest, SignInRefusesAWrongPasswordAndAnUnknownAddressAlike) {
    signup("bo@example.com");
    const auto wrong =
        call("POST", "/v1/auth/login", {{"email", "bo@example.com"}, {"password", "not the one"}});
    const auto unknown =
        call("POST", "/v1/auth/login", {{"email", "nobody@example.com"}, {"password", kPassword}});
    expect_error(wrong, 401, "invalid_credentials");
    // Compares the whole bodies, so a difference in wording would fail as well as one in the code.
    EXPECT_EQ(wrong.body, unknown.body);
    const auto session = login("BO@example.com");
    EXPECT_EQ(session["user"]["email"], "bo@example.com");
    EXPECT_EQ(me_status(session), 200);
}

// Two sign-ins of one account stand side by side, the sign-up's and a later log-in. Reuse in the
// first chain must end that chain and leave the second alone.
TEST_P(AccountsTest, RefreshRotatesAndAReusedRefreshTokenEndsThatSignIn) {
    const auto first = signup("cy@example.com");
    const auto other_device = login("cy@example.com");

    const auto rotated = refresh(first);
    ASSERT_EQ(rotated.status, 200) << rotated.body;
    const auto second = rotated.json();
    EXPECT_NE(second["refreshToken"], first["refreshToken"]);
    EXPECT_NE(second["accessToken"], first["accessToken"]);
    EXPECT_EQ(second["user"]["email"], "cy@example.com");
    EXPECT_EQ(me_status(second), 200);

    // The old refresh token shows up again: someone else holds the chain. The whole sign-in ends, the
    // rightful holder's newest tokens included.
    expect_error(refresh(first), 401, "session_ended");
    // This token was never presented before. It is refused only because the reuse just above
    // revoked the sign-in it belongs to.
    expect_error(refresh(second), 401, "session_ended");
    EXPECT_EQ(me_status(second), 401);
    // Another sign-in of the same person is not that chain.
    EXPECT_EQ(me_status(other_device), 200);
    EXPECT_EQ(refresh(other_device).status, 200);

    // A made-up token and a request without one get the same answer as a revoked one, so a client
    // handles a single case: sign in again.
    expect_error(call("POST", "/v1/auth/refresh", {{"refreshToken", "made-up"}}), 401, "session_ended");
    expect_error(call("POST", "/v1/auth/refresh", json::object()), 401, "session_ended");
}

TEST_P(AccountsTest, SignOutEndsTheSessionsTokens) {
    const auto session = signup("di@example.com");
    const auto out = call("POST", "/v1/auth/logout", {{"refreshToken", session["refreshToken"]}});
    EXPECT_EQ(out.status, 204) << out.body;
    // The access token is still well inside its 15 minutes; it stops working because its sign-in
    // has ended.
    EXPECT_EQ(me_status(session), 401);
    expect_error(refresh(session), 401, "session_ended");
    // Signing out twice, or with a token nobody knows, is no error.
    EXPECT_EQ(call("POST", "/v1/auth/logout", {{"refreshToken", session["refreshToken"]}}).status, 204);
    // Logout gives no hint whether the token it was handed ever existed.
    EXPECT_EQ(call("POST", "/v1/auth/logout", {{"refreshToken", "unknown"}}).status, 204);
}

TEST_P(AccountsTest, AnExpiredOrUnknownAccessTokenIs401) {
    const auto session = signup("ed@example.com");
    EXPECT_EQ(me_status(session), 200);
    // Expiry is kept in milliseconds since 1970, so 0 is long past. Only the access token's row
    // changes, and the refresh token stays good for the step below.
    sql("UPDATE access_tokens SET expires_at = 0 WHERE user_id = $1", session["user"]["id"]);
    EXPECT_EQ(me_status(session), 401);
    // The refresh token still works and gives an access token that does.
    const auto renewed = refresh(session);
    ASSERT_EQ(renewed.status, 200) << renewed.body;
    EXPECT_EQ(me_status(renewed.json()), 200);

    // Three ways to come without a valid token: no header, an unknown token, and a scheme other
    // than Bearer.
    EXPECT_EQ(call("GET", "/v1/me").status, 401);
    EXPECT_EQ(call("GET", "/v1/me", nullptr, "not-a-token").status, 401);
    EXPECT_EQ(http_request(server->port(), "GET", "/v1/me", {}, {{"Authorization", "Basic abc"}}).status,
              401);
    // Only the event stream takes its token from the address.
    EXPECT_EQ(call("GET", "/v1/me?token=" + renewed.json()["accessToken"].get<std::string>()).status, 401);
}

// The form for a lost password must not reveal who has an account, neither on the first request
// nor when a repeat is held back.
TEST_P(AccountsTest, ForgotAnswersAlikeForKnownAndUnknownAddresses) {
    signup("fay@example.com");
    const auto known = call("POST", "/v1/auth/forgot", {{"email", "fay@example.com"}});
    const auto unknown = call("POST", "/v1/auth/forgot", {{"email", "ghost@example.com"}});
    EXPECT_EQ(known.status, 200) << known.body;
    EXPECT_EQ(known.status, unknown.status);
    EXPECT_EQ(known.body, unknown.body);
    // Seconds until another code may be asked for.
    EXPECT_EQ(known.json()["resendIn"], 60);
    // Only the account's owner gets a mail (the sign-up's and the reset's).
    EXPECT_EQ(code_from_mail("fay@example.com", 2).size(), 6U);
    // An absence cannot be waited for, so a stray mail gets a short while to turn up before the
    // outbox is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(mails_to("ghost@example.com").empty());
    // Asking again at once is held back the same way for both.
    const auto known_again = call("POST", "/v1/auth/forgot", {{"email", "fay@example.com"}});
    const auto unknown_again = call("POST", "/v1/auth/forgot", {{"email", "ghost@example.com"}});
    expect_error(known_again, 429, "rate_limited");
    EXPECT_EQ(known_again.status, unknown_again.status);
}

TEST_P(AccountsTest, ResetByCodeSignsOutEveryOtherSession) {
    const auto laptop = signup("gus@example.com");
    const auto phone = login("gus@example.com");
    ASSERT_EQ(call("POST", "/v1/auth/forgot", {{"email", "gus@example.com"}}).status, 200);
    // The second mail, since the first one holds the sign-up's code.
    const std::string code = code_from_mail("gus@example.com", 2);
    // Any other six digits would do; this avoids the rare case where the mailed code is the guess
    // itself.
    const std::string wrong = code == "999999" ? "999998" : "999999";
    const std::string fresh = "a whole new one";

    const auto refused =
        call("POST", "/v1/auth/reset", {{"email", "gus@example.com"}, {"code", wrong}, {"password", fresh}});
    expect_error(refused, 400, "invalid_code");
    EXPECT_TRUE(refused.json()["error"]["fields"].contains("code"));
    // An address without an account is refused the same way.
    expect_error(call("POST", "/v1/auth/reset",
                      {{"email", "nobody@example.com"}, {"code", code}, {"password", fresh}}),
                 400, "invalid_code");

    const auto reset =
        call("POST", "/v1/auth/reset", {{"email", "gus@example.com"}, {"code", code}, {"password", fresh}});
    // A reset signs the person in directly: the response is a full session, as after a log-in.
    ASSERT_EQ(reset.status, 200) << reset.body;
    const auto session = reset.json();
    EXPECT_EQ(session["user"]["emailVerified"], true); // the code proved the address too
    EXPECT_EQ(me_status(session), 200);
    // Both older sign-ins end, whether they came from the sign-up or from a log-in, so whoever
    // knew the old password is signed out too.
    EXPECT_EQ(me_status(laptop), 401);
    EXPECT_EQ(me_status(phone), 401);
    // The refresh token is dead as well, so the phone cannot renew its way back in.
    expect_error(refresh(phone), 401, "session_ended");
    // The code served once; the old password is gone.
    expect_error(
        call("POST", "/v1/auth/reset", {{"email", "gus@example.com"}, {"code", code}, {"password", fresh}}),
        400, "invalid_code");
    expect_error(call("POST", "/v1/auth/login", {{"email", "gus@example.com"}, {"password", kPassword}}), 401,
                 "invalid_credentials");
    // The new password works, which rules out that the refusal above came from an account that was
    // locked altogether.
    EXPECT_EQ(login("gus@example.com", fresh)["user"]["email"], "gus@example.com");
}

TEST_P(AccountsTest, CodesExpireAndDieAfterFiveWrongAnswers) {
    const auto expiring = signup("hal@example.com");
    const std::string code = code_from_mail("hal@example.com");
    // Moves the code's expiry to 1970 instead of waiting for it to run out.
    sql("UPDATE email_codes SET expires_at = 0 WHERE user_id = $1", expiring["user"]["id"]);
    // The code is the right one, so its age is the only reason left for the refusal, and it gets
    // an error code of its own.
    expect_error(call("POST", "/v1/auth/verify", {{"code", code}}, expiring["accessToken"]), 400,
                 "code_expired");

    const auto guessed = signup("ida@example.com");
    const std::string right = code_from_mail("ida@example.com");
    const std::string token = guessed["accessToken"];
    int wrong_answers = 0;
    // Counts refusals, not guesses, so that skipping the right code still gives five wrong ones.
    // With 100002 as the right code the guesses are 100000, 100001, 100003, 100004 and 100005.
    for (int guess = 100000; wrong_answers < 5; ++guess) {
        if (std::to_string(guess) == right) {
            continue;
        }
        expect_error(call("POST", "/v1/auth/verify", {{"code", std::to_string(guess)}}, token), 400,
                     "invalid_code");
        ++wrong_answers;
    }
    // Five wrong answers: the right code no longer counts.
    expect_error(call("POST", "/v1/auth/verify", {{"code", right}}, token), 400, "code_exhausted");
    // Being refused also means the address was not marked as confirmed along the way.
    EXPECT_EQ(call("GET", "/v1/me", nullptr, token).json()["emailVerified"], false);
}

TEST_P(AccountsTest, RepeatedFailuresAre429WithRetryAfter) {
    signup("jo@example.com");
    // Ten wrong passwords are each answered as a plain refusal; the limit shows on the attempt
    // after them.
    for (int i = 0; i < 10; ++i) {
        expect_error(call("POST", "/v1/auth/login",
                          {{"email", "jo@example.com"}, {"password", "wrong-" + std::to_string(i)}}),
                     401, "invalid_credentials");
    }
    // Now even the right password waits: the account is held for the rest of the window.
    const auto held = call("POST", "/v1/auth/login", {{"email", "jo@example.com"}, {"password", kPassword}});
    expect_error(held, 429, "rate_limited");
    // stoi throws when the header is absent or not a number, which fails the test too.
    const int wait = std::stoi(held.header("retry-after"));
    EXPECT_GT(wait, 0);
    // The wait can be at most the whole window of 15 minutes, 900 seconds.
    EXPECT_LE(wait, 15 * 60);

    // A new code right after the sign-up's is held back for the screens' 60-second countdown.
    const auto other = signup("kim@example.com");
    const auto early = call("POST", "/v1/auth/resend", nullptr, other["accessToken"]);
    expect_error(early, 429, "rate_limited");
    const int resend_wait = std::stoi(early.header("retry-after"));
    EXPECT_GT(resend_wait, 0);
    // Slightly under 60 is normal, since some of the minute has passed since the sign-up.
    EXPECT_LE(resend_wait, 60);
}

// Runs a table of bad requests and checks that each error names the right field with the exact
// text a person sees.
TEST_P(AccountsTest, ValidationErrorsNameTheirField) {
    struct Case {
        const char* path;
        json body;
        const char* field;
        const char* message;
    };
    // One character over the limit of 100.
    const std::string long_name(101, 'n');
    // Each case spoils a single field and keeps the others valid, so the expected message cannot
    // come from elsewhere. A value of the wrong type, such as the number 42 for a name, is treated
    // like an empty one. The reset cases use an address without an account and still expect a
    // validation error, so the form is checked before the code.
    const std::vector<Case> cases = {
        {"/v1/auth/signup",
         {{"email", "no-at-sign"}, {"name", "A"}, {"password", kPassword}},
         "email",
         "Enter a valid email address."},
        {"/v1/auth/signup",
         {{"email", "a@b"}, {"name", "A"}, {"password", kPassword}},
         "email",
         "Enter a valid email address."},
        {"/v1/auth/signup", {{"name", "A"}, {"password", kPassword}}, "email", "Enter your email address."},
        {"/v1/auth/signup",
         {{"email", "a@b.test"}, {"name", "A"}, {"password", "short"}},
         "password",
         "Use at least 8 characters."},
        {"/v1/auth/signup",
         {{"email", "a@b.test"}, {"name", "   "}, {"password", kPassword}},
         "name",
         "Enter your name."},
        {"/v1/auth/signup",
         {{"email", "a@b.test"}, {"name", long_name}, {"password", kPassword}},
         "name",
         "Use at most 100 characters."},
        {"/v1/auth/signup",
         {{"email", "a@b.test"}, {"name", 42}, {"password", kPassword}},
         "name",
         "Enter your name."},
        {"/v1/auth/login", {{"email", "a@b.test"}, {"password", ""}}, "password", "Enter your password."},
        {"/v1/auth/login", {{"email", ""}, {"password", kPassword}}, "email", "Enter your email address."},
        {"/v1/auth/forgot", {{"email", "x"}}, "email", "Enter a valid email address."},
        {"/v1/auth/reset",
         {{"email", "a@b.test"}, {"code", "12345"}, {"password", kPassword}},
         "code",
         "Enter the 6-digit code from the email."},
        {"/v1/auth/reset",
         {{"email", "a@b.test"}, {"code", "123456"}, {"password", "1234567"}},
         "password",
         "Use at least 8 characters."},
    };
    for (const auto& c : cases) {
        const auto r = call("POST", c.path, c.body);
        // The request and the answer are printed on failure, because the line number is the same
        // for the whole table.
        EXPECT_EQ(r.status, 400) << c.path << " " << c.body << " → " << r.body;
        const auto body = json::parse(r.body, nullptr, false);
        // Ends the test at the first body that is not a JSON object, as the look-ups below would
        // have nothing to read.
        ASSERT_TRUE(body.is_object()) << r.body;
        EXPECT_EQ(body["error"]["code"], "validation") << r.body;
        EXPECT_EQ(body["error"]["fields"][c.field], c.message) << c.path << " " << c.body << " → " << r.body;
    }
    // Nothing was created by the refused sign-ups.
    expect_error(call("POST", "/v1/auth/login", {{"email", "a@b.test"}, {"password", kPassword}}), 401,
                 "invalid_credentials");
}

// The server goes by the first bytes of an upload and not by its declared type, and the cases
// below set the two against each other in both directions.
TEST_P(AccountsTest, ProfilePhotoAcceptsPicturesByTheirBytesOnly) {
    const auto session = signup("lu@example.com");
    const std::string token = session["accessToken"];
    // The length is given because the literal contains NUL bytes, at which a plain conversion
    // would stop. It counts 8 bytes of signature, 8 of chunk length and name, and 13 of header
    // data: 29. What follows is no real image data, so the upload passes on its header alone.
    const std::string png =
        std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0", 29) + "rest";
    const auto put = [&](const std::string& bytes, const std::string& type) {
        return http_request(server->port(), "PUT", "/v1/me/avatar", bytes,
                            {{"Content-Type", type}, {"Authorization", "Bearer " + token}});
    };

    // Text that claims to be a PNG is refused.
    const auto text = put("just some text, honestly", "image/png");
    expect_error(text, 415, "unsupported_media_type");
    // An SVG is refused even with its honest type.
    expect_error(put("<svg xmlns='http://www.w3.org/2000/svg'/>", "image/svg+xml"), 415,
                 "unsupported_media_type");

    // A PNG sent under a generic type is accepted, and further down it is served as image/png, so
    // the type was read from the bytes.
    const auto stored = put(png, "application/octet-stream");
    ASSERT_EQ(stored.status, 200) << stored.body;
    const std::string url = stored.json()["avatarUrl"];
    // The last part of the address has the shape of a UUID: 36 characters of hex digits and
    // hyphens.
    EXPECT_TRUE(std::regex_match(url, std::regex("/v1/images/[0-9a-f-]{36}"))) << url;
    const auto picture = http_request(server->port(), "GET", url); // an <img> sends no token
    EXPECT_EQ(picture.status, 200);
    // The picture comes back byte for byte, neither re-encoded nor stripped.
    EXPECT_EQ(picture.body, png);
    EXPECT_EQ(picture.header("content-type"), "image/png");
    EXPECT_EQ(call("GET", "/v1/me", nullptr, token).json()["avatarUrl"], url);

    // A new photo replaces the old one, whose address stops answering.
    const std::string gif = "GIF89a\1\0\1\0\0\0\0;";
    const auto replaced = put(gif, "image/gif");
    ASSERT_EQ(replaced.status, 200) << replaced.body;
    // The old picture is gone and not merely unlinked from the profile.
    EXPECT_EQ(http_request(server->port(), "GET", url).status, 404);
    const std::string gif_url = replaced.json()["avatarUrl"];

    const auto removed = call("DELETE", "/v1/me/avatar", nullptr, token);
    ASSERT_EQ(removed.status, 200) << removed.body;
    // Without a photo the field is left out of the answer, not set to null.
    EXPECT_FALSE(removed.json().contains("avatarUrl"));
    EXPECT_EQ(http_request(server->port(), "GET", gif_url).status, 404);
    // An encoded path that climbs upwards is turned down as a bad request, while a harmless name
    // that is no id simply is not found.
    EXPECT_EQ(http_request(server->port(), "GET", "/v1/images/..%2f..%2fetc").status, 400);
    EXPECT_EQ(http_request(server->port(), "GET", "/v1/images/not-an-id").status, 404);
}

TEST_P(AccountsTest, NameSettingsAndCalendarFeed) {
    const auto session = signup("mo@example.com");
    const std::string token = session["accessToken"];

    const auto renamed = call("PATCH", "/v1/me", {{"name", "  Mo Chen "}}, token);
    ASSERT_EQ(renamed.status, 200) << renamed.body;
    EXPECT_EQ(renamed.json()["name"], "Mo Chen");
    // A changed name follows the sign-up's rule that it cannot be empty.
    expect_error(call("PATCH", "/v1/me", {{"name", ""}}, token), 400, "validation");

    // A new account has an empty object here, so a client need not handle a null.
    EXPECT_EQ(call("GET", "/v1/me/settings", nullptr, token).json(), json::object());
    // Mixes a string, a number and a nested object to show that the settings come back as they
    // were sent.
    const json settings = {{"theme", "light"}, {"dailyGoal", 7}, {"loa", {{"on", true}}}};
    const auto saved = call("PUT", "/v1/me/settings", settings, token);
    ASSERT_EQ(saved.status, 200) << saved.body;
    EXPECT_EQ(saved.json(), settings);
    EXPECT_EQ(call("GET", "/v1/me/settings", nullptr, token).json(), settings);
    // The top level has to be an object; an array is valid JSON and is still refused.
    expect_error(call("PUT", "/v1/me/settings", json::array({1, 2}), token), 400, "bad_request");
    // Each account has its own.
    const auto other = signup("ny@example.com");
    EXPECT_EQ(call("GET", "/v1/me/settings", nullptr, other["accessToken"]).json(), json::object());

    // Before a feed is made the url is present and null, and after the DELETE it reads the same
    // again.
    EXPECT_EQ(call("GET", "/v1/me/calendar", nullptr, token).json(), json({{"url", nullptr}}));
    const std::string url = call("POST", "/v1/me/calendar", nullptr, token).json()["url"];
    // The address is absolute, since a calendar program outside the client has to fetch it.
    EXPECT_TRUE(url.starts_with("http://127.0.0.1:")) << url;
    EXPECT_EQ(call("GET", "/v1/me/calendar", nullptr, token).json()["url"], url);
    // A second POST replaces the address, which is how a person takes back a link that was shared
    // too widely.
    const std::string renewed = call("POST", "/v1/me/calendar", nullptr, token).json()["url"];
    EXPECT_NE(renewed, url);
    EXPECT_EQ(call("DELETE", "/v1/me/calendar", nullptr, token).status, 204);
    EXPECT_EQ(call("GET", "/v1/me/calendar", nullptr, token).json(), json({{"url", nullptr}}));
}

// Runs the suite for both back ends, with the back end's name in each test name so that a failure
// shows which database it came from.
INSTANTIATE_TEST_SUITE_P(Backends, AccountsTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& param_info) { return backend_name(param_info.param); });

} // namespace
} // namespace vantle::server::testing
