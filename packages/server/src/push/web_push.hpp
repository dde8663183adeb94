#pragma once

// The message-level cryptography of Web Push: the aes128gcm content coding of RFC 8291 (ECDH on P-256,
// HKDF-SHA-256, AES-128-GCM in one record) and the VAPID authorization of RFC 8292 (an ES256 JWT). Keys on
// the wire are uncompressed P-256 points and travel as URL-safe base64 without padding.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantle::server::push {

// The server's identity towards push services. The private half is PEM (PKCS #8) and never leaves the
// database; the public half is the 65-byte point, base64url, as browsers take it.
struct VapidKeys {
    std::string private_pem;
    std::string public_key;
};

VapidKeys generate_vapid_keys();

std::string base64url(std::string_view bytes);
// Accepts the URL-safe alphabet with or without "=" padding; nothing for anything else.
std::optional<std::string> base64url_decode(std::string_view text);

// The body to POST for one subscription: salt, record size and the sender's one-time public key, then the
// sealed payload. ua_public is the subscription's 65-byte p256dh point, auth_secret its 16-byte secret.
// Throws std::runtime_error when OpenSSL refuses (a point that is not on the curve, for one).
std::string encrypt_payload(std::string_view plaintext, std::string_view ua_public,
                            std::string_view auth_secret);

// "vapid t=JWT, k=PUBLIC": the JWT names the push service's origin (aud), an expiry in seconds since 1970
// (exp) and a contact (sub), signed with the private key.
std::string vapid_authorization(const VapidKeys& keys, std::string_view audience, std::int64_t expires_at,
                                std::string_view subject);

// Whether the bytes are an uncompressed point on P-256 (a subscription's p256dh).
bool is_p256_point(std::string_view point);

// "https://push.example.com" of "https://push.example.com/send/abc"; nothing when it is not an http(s) URL.
std::optional<std::string> origin_of(std::string_view endpoint);

} // namespace vantle::server::push
