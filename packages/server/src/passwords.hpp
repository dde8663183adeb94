#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantle::server {

// The argon2id work factor. The floor is OWASP's minimum for argon2id (19 MiB, two passes, one lane);
// libsodium always uses one lane.
struct PasswordCost {
    unsigned long long opslimit;
    std::size_t memlimit; // bytes
};
inline constexpr PasswordCost kMinimumPasswordCost{2, std::size_t{19} * 1024 * 1024};

// The encoded argon2id string (algorithm, parameters, salt and hash in one text), or nothing when the
// memory could not be had.
std::optional<std::string> hash_password(std::string_view password, PasswordCost cost = kMinimumPasswordCost);

enum class PasswordCheck {
    Wrong,
    Right,
    RightButWeak, // the password is right and its stored hash is cheaper than `cost`: store a new one
};

// Checks `password` against a stored string from hash_password in constant time. A stored text that is
// not an argon2id string never matches.
PasswordCheck verify_password(std::string_view stored, std::string_view password,
                              PasswordCost cost = kMinimumPasswordCost);

} // namespace vantle::server
