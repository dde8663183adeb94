#include "passwords.hpp"

#include <sodium.h>

#include <charconv>
#include <string>

namespace vantle::server {

namespace {

// Reads the number after `key` (such as "m=") in an encoded hash; nothing when it is absent.
std::optional<unsigned long long> parameter(std::string_view encoded, std::string_view key) {
    const auto at = encoded.find(key);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const char* first = encoded.data() + at + key.size();
    const char* last = encoded.data() + encoded.size();
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error != std::errc{} || end == first) {
        return std::nullopt;
    }
    return value;
}

// True when the stored hash was made with less memory or fewer passes than `cost`. A stronger hash is
// left alone: raising the floor later must not make every sign-in pay for a downgrade.
bool weaker_than(std::string_view stored, PasswordCost cost) {
    const auto memory_kib = parameter(stored, "$m=");
    const auto passes = parameter(stored, ",t=");
    if (!memory_kib || !passes) {
        return true;
    }
    return *memory_kib * 1024 < cost.memlimit || *passes < cost.opslimit;
}

} // namespace

std::optional<std::string> hash_password(std::string_view password, PasswordCost cost) {
    std::string out(crypto_pwhash_STRBYTES, '\0');
    if (crypto_pwhash_str_alg(out.data(), password.data(), password.size(), cost.opslimit, cost.memlimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0) {
        return std::nullopt;
    }
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

PasswordCheck verify_password(std::string_view stored, std::string_view password, PasswordCost cost) {
    // libsodium wants a terminated string and accepts argon2i as well; only our own algorithm counts.
    if (!stored.starts_with("$argon2id$") || stored.size() >= crypto_pwhash_STRBYTES) {
        return PasswordCheck::Wrong;
    }
    const std::string terminated(stored);
    if (crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) != 0) {
        return PasswordCheck::Wrong;
    }
    return weaker_than(stored, cost) ? PasswordCheck::RightButWeak : PasswordCheck::Right;
}

} // namespace vantle::server
