// Passwords, tokens and e-mail codes: the pieces the account endpoints are built from.
#include "../src/codes.hpp"
#include "../src/passwords.hpp"
#include "../src/tokens.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

#include <set>

namespace vantle::server {
namespace {

class AuthPrimitives : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_GE(sodium_init(), 0); }
};

TEST_F(AuthPrimitives, PasswordHashIsArgon2idAtLeastTheMinimumCostAndVerifies) {
    const auto hash = hash_password("correct horse battery");
    ASSERT_TRUE(hash.has_value());
    EXPECT_TRUE(hash->starts_with("$argon2id$v=19$m=19456,t=2,p=1$")) << *hash;
    EXPECT_EQ(verify_password(*hash, "correct horse battery"), PasswordCheck::Right);
    EXPECT_EQ(verify_password(*hash, "correct horse batterz"), PasswordCheck::Wrong);
    EXPECT_EQ(verify_password(*hash, ""), PasswordCheck::Wrong);
    // Two hashes of one password differ: each has its own salt.
    EXPECT_NE(*hash, *hash_password("correct horse battery"));
}

TEST_F(AuthPrimitives, WeakerStoredHashAsksForARehashAndStrongerOneDoesNot) {
    const auto weak = hash_password("pw-12345678", PasswordCost{1, std::size_t{8} * 1024 * 1024});
    ASSERT_TRUE(weak.has_value());
    EXPECT_EQ(verify_password(*weak, "pw-12345678"), PasswordCheck::RightButWeak);
    EXPECT_EQ(verify_password(*weak, "pw-1234567"), PasswordCheck::Wrong);

    const auto strong = hash_password("pw-12345678", PasswordCost{3, std::size_t{32} * 1024 * 1024});
    ASSERT_TRUE(strong.has_value());
    EXPECT_EQ(verify_password(*strong, "pw-12345678"), PasswordCheck::Right);
}

TEST_F(AuthPrimitives, StoredTextsThatAreNotOurHashNeverMatch) {
    std::string argon2i(crypto_pwhash_STRBYTES, '\0');
    ASSERT_EQ(crypto_pwhash_str_alg(argon2i.data(), "pw", 2, 3, std::size_t{19} * 1024 * 1024,
                                    crypto_pwhash_ALG_ARGON2I13),
              0);
    argon2i.resize(std::char_traits<char>::length(argon2i.c_str()));
    for (const std::string& stored : {std::string{}, std::string{"pw"}, std::string{"$argon2id$"}, argon2i}) {
        EXPECT_EQ(verify_password(stored, "pw"), PasswordCheck::Wrong) << stored;
    }
}

TEST_F(AuthPrimitives, TokensAreLongUrlSafeAndDistinct) {
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        const auto token = new_token();
        EXPECT_EQ(token.size(), 43U);
        EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
                  std::string::npos)
            << token;
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 200U);
}

TEST_F(AuthPrimitives, TokenHashIsSha256HexAndComparesOnlyEqualDigests) {
    // The SHA-256 of "abc" is a published test vector.
    EXPECT_EQ(token_hash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const auto token = new_token();
    EXPECT_TRUE(same_digest(token_hash(token), token_hash(token)));
    EXPECT_FALSE(same_digest(token_hash(token), token_hash(token + "x")));
    EXPECT_FALSE(same_digest(token_hash(token), token_hash(token).substr(1)));
    EXPECT_EQ(token_hash(token).find_first_not_of("0123456789abcdef"), std::string::npos);
}

TEST_F(AuthPrimitives, CodesAreSixDigitsAndSpreadOverTheRange) {
    std::set<std::string> seen;
    int low_half = 0;
    constexpr int kDraws = 2000;
    for (int i = 0; i < kDraws; ++i) {
        const auto code = new_code();
        ASSERT_TRUE(is_code_text(code)) << code;
        seen.insert(code);
        low_half += code < "500000" ? 1 : 0;
    }
    EXPECT_GT(seen.size(), 1990U); // about 2 repeats expected among 2000 draws from a million
    // A fair draw lands in the lower half 1000 ± 150 times with overwhelming likelihood.
    EXPECT_NEAR(low_half, kDraws / 2, 150);
}

TEST_F(AuthPrimitives, CodeTextMustBeExactlySixDigits) {
    for (const std::string_view text :
         {"", "12345", "1234567", "12345a", " 12345", "123 45", "１２３４５６"}) {
        EXPECT_FALSE(is_code_text(text)) << text;
    }
    EXPECT_TRUE(is_code_text("000000"));
}

TEST_F(AuthPrimitives, CodeCheckJudgesRightWrongExpiredAndExhausted) {
    using namespace std::chrono_literals;
    const auto now = std::chrono::system_clock::now();
    StoredCode stored{code_hash("user-1", CodePurpose::Verify, "042917"), now + kCodeLifetime, 0};
    EXPECT_EQ(check_code(stored, "user-1", CodePurpose::Verify, "042917", now), CodeCheck::Right);
    EXPECT_EQ(check_code(stored, "user-1", CodePurpose::Verify, "042918", now), CodeCheck::Wrong);
    EXPECT_EQ(check_code(stored, "user-1", CodePurpose::Verify, "42917", now), CodeCheck::Wrong);
    // The same code for another person or for the other purpose is a different secret.
    EXPECT_EQ(check_code(stored, "user-2", CodePurpose::Verify, "042917", now), CodeCheck::Wrong);
    EXPECT_EQ(check_code(stored, "user-1", CodePurpose::Reset, "042917", now), CodeCheck::Wrong);
    EXPECT_EQ(check_code(stored, "user-1", CodePurpose::Verify, "042917", now + kCodeLifetime - 1ms),
              CodeCheck::Right);
    EXPECT_EQ(check_code(stored, "user-1", CodePurpose::Verify, "042917", now + kCodeLifetime),
              CodeCheck::Expired);
    stored.attempts = kCodeAttempts - 1;
    EXPECT_EQ(check_code(stored, "user-1", CodePurpose::Verify, "042917", now), CodeCheck::Right);
    stored.attempts = kCodeAttempts;
    EXPECT_EQ(check_code(stored, "user-1", CodePurpose::Verify, "042917", now), CodeCheck::Exhausted);
}

} // namespace
} // namespace vantle::server
