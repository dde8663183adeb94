#include "codes.hpp"

#include "tokens.hpp"

#include <sodium.h>

#include <array>
#include <cstdio>

namespace vantle::server {

std::string new_code() {
    constexpr std::uint32_t code_count = 1'000'000;
    const std::uint32_t value = randombytes_uniform(code_count);
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "%06u", static_cast<unsigned>(value));
    return std::string(text.data(), 6);
}

bool is_code_text(std::string_view text) {
    if (text.size() != 6) {
        return false;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

std::string code_hash(std::string_view user_id, CodePurpose purpose, std::string_view code) {
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    const auto feed = [&state](std::string_view part) {
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(part.data()), part.size());
        // A separator that cannot occur in any part keeps ("ab","c") and ("a","bc") apart.
        const unsigned char zero = 0;
        crypto_generichash_update(&state, &zero, 1);
    };
    feed(user_id);
    feed(purpose == CodePurpose::Verify ? "verify" : "reset");
    feed(code);
    std::array<unsigned char, crypto_generichash_BYTES> digest{};
    crypto_generichash_final(&state, digest.data(), digest.size());
    std::string hex(digest.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    hex.pop_back();
    return hex;
}

CodeCheck check_code(const StoredCode& stored, std::string_view user_id, CodePurpose purpose,
                     std::string_view answer, std::chrono::system_clock::time_point now) {
    if (stored.attempts >= kCodeAttempts) {
        return CodeCheck::Exhausted;
    }
    if (now >= stored.expires_at) {
        return CodeCheck::Expired;
    }
    if (!is_code_text(answer)) {
        return CodeCheck::Wrong;
    }
    return same_digest(code_hash(user_id, purpose, answer), stored.hash) ? CodeCheck::Right
                                                                         : CodeCheck::Wrong;
}

} // namespace vantle::server
