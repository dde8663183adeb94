// The pieces of web push that the round trip through a real push endpoint (notices_server_test) does not
// single out: the record layout, key checks, and reading addresses and base64url.

#include "push/push_store.hpp"
#include "push/web_push.hpp"

#include <gtest/gtest.h>

namespace vantle::server::push {
namespace {

TEST(WebPush, TheBodyCarriesSaltRecordSizeAndTheOneTimeKeyBeforeOneSealedRecord) {
    const auto receiver = base64url_decode(generate_vapid_keys().public_key);
    ASSERT_TRUE(receiver);
    const std::string auth(16, '\x07');
    const std::string plaintext = R"({"title":"Reminder"})";
    const auto a = encrypt_payload(plaintext, *receiver, auth);
    const auto b = encrypt_payload(plaintext, *receiver, auth);
    ASSERT_EQ(a.size(), 16 + 4 + 1 + 65 + plaintext.size() + 1 + 16);
    EXPECT_EQ(a.substr(16, 4), std::string("\x00\x00\x10\x00", 4)) << "record size 4096";
    EXPECT_EQ(a[20], '\x41') << "key id length 65";
    EXPECT_TRUE(is_p256_point(a.substr(21, 65)));
    EXPECT_NE(a.substr(0, 16), b.substr(0, 16)) << "a fresh salt per message";
    EXPECT_NE(a.substr(21, 65), b.substr(21, 65)) << "a fresh sender key per message";
    EXPECT_EQ(a.find(plaintext), std::string::npos);

    EXPECT_THROW(encrypt_payload(plaintext, receiver->substr(1), auth), std::runtime_error);
    EXPECT_THROW(encrypt_payload(plaintext, *receiver, auth.substr(1)), std::runtime_error);
    EXPECT_THROW(encrypt_payload(std::string(4096, 'x'), *receiver, auth), std::runtime_error)
        << "one record";
}

TEST(WebPush, KeysAreStoredAsPemAndAnsweredAsAPoint) {
    const auto keys = generate_vapid_keys();
    EXPECT_TRUE(keys.private_pem.starts_with("-----BEGIN PRIVATE KEY-----"));
    const auto point = base64url_decode(keys.public_key);
    ASSERT_TRUE(point);
    EXPECT_TRUE(is_p256_point(*point));
    EXPECT_FALSE(is_p256_point(std::string(65, '\0')));
    std::string off_curve = *point;
    off_curve[64] = static_cast<char>(off_curve[64] ^ 1);
    EXPECT_FALSE(is_p256_point(off_curve));
    const auto header =
        vapid_authorization(keys, "https://push.example.com", 1'800'000'000, "mailto:a@b.example");
    EXPECT_TRUE(header.starts_with("vapid t=ey"));
    EXPECT_TRUE(header.ends_with(", k=" + keys.public_key));
    EXPECT_EQ(header.find("PRIVATE"), std::string::npos);
}

TEST(WebPush, AddressesAndBase64url) {
    EXPECT_EQ(origin_of("https://push.example.com/send/a?b#c"), "https://push.example.com");
    EXPECT_EQ(origin_of("http://127.0.0.1:9000/x"), "http://127.0.0.1:9000");
    EXPECT_EQ(origin_of("https://push.example.com"), "https://push.example.com");
    EXPECT_FALSE(origin_of("ftp://push.example.com/x"));
    EXPECT_FALSE(origin_of("https:///x"));
    EXPECT_FALSE(origin_of("push.example.com"));

    struct Case {
        const char* endpoint;
        bool allow_loopback;
        bool allowed;
    };
    const Case cases[] = {
        {"https://push.example.com/x", false, true},
        {"http://push.example.com/x", true, false},
        {"http://127.0.0.1:9/x", false, false},
        {"http://127.0.0.1:9/x", true, true},
        {"http://localhost/x", true, true},
        {"http://[::1]:80/x", true, true},
        {"http://127.0.0.1.example.com/x", true, false},
        {"https://a@push.example.com/x", false, false},
        {"https://push.example.com/x y", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(endpoint_allowed(c.endpoint, c.allow_loopback), c.allowed) << c.endpoint;
    }

    const std::string bytes("\xfb\xff\x00\x01", 4);
    EXPECT_EQ(base64url(bytes), "-_8AAQ");
    EXPECT_EQ(base64url_decode("-_8AAQ"), bytes);
    EXPECT_EQ(base64url_decode("-_8AAQ=="), bytes);
    EXPECT_FALSE(base64url_decode("+/8AAQ")) << "the standard alphabet is not the URL-safe one";
    EXPECT_FALSE(base64url_decode("a b"));
}

} // namespace
} // namespace vantle::server::push
