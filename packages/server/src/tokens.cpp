/*
 * Makes random tokens and ids and turns tokens into digests, on top of libsodium. The generators
 * fill a buffer with random bytes and write it as text; the digest maps text of any length to 64
 * hex characters, the form the comparison expects. No state is shared between calls.
 */
#include "tokens.hpp"

#include <sodium.h>

#include <array>
#include <vector>

namespace vantle::server {

std::string new_token(std::size_t bytes) {
    std::vector<unsigned char> raw(bytes);
    randombytes_buf(raw.data(), raw.size());
    constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The encoded length includes a closing NUL: 32 bytes need 44 characters here, and the resize
    // below cuts them to 43.
    std::string out(sodium_base64_ENCODED_LEN(bytes, variant), '\0');
    sodium_bin2base64(out.data(), out.size(), raw.data(), raw.size(), variant);
    out.resize(std::char_traits<char>::length(out.c_str()));
    sodium_memzero(raw.data(), raw.size());
    return out;
}

std::string token_hash(std::string_view token) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(token.data()), token.size());
    // 32 digest bytes make 64 digits, plus one for the NUL that sodium_bin2hex writes and pop_back
    // removes.
    std::string hex(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    hex.pop_back();
    return hex;
}

std::string new_uuid() {
    std::array<unsigned char, 16> raw{};
    randombytes_buf(raw.data(), raw.size());
    // Digit 13 becomes 4, and the next line makes digit 17 one of 8, 9, a or b.
    raw[6] = static_cast<unsigned char>((raw[6] & 0x0F) | 0x40); // version 4
    raw[8] = static_cast<unsigned char>((raw[8] & 0x3F) | 0x80); // RFC 4122 variant
    std::array<char, 33> hex{};
    sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
    const std::string_view h(hex.data(), 32);
    std::string out;
    out.reserve(36);
    out.append(h.substr(0, 8)).append("-").append(h.substr(8, 4)).append("-").append(h.substr(12, 4));
    out.append("-").append(h.substr(16, 4)).append("-").append(h.substr(20, 12));
    return out;
}

bool same_digest(std::string_view a, std::string_view b) {
    // The lengths of digests are public; only their contents are compared in constant time.
    if (a.size() != b.size()) {
        return false;
    }
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace vantle::server
