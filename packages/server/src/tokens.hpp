#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantle::server {

// A new opaque token: `bytes` random bytes written in unpadded base64url (43 characters for 32 bytes).
std::string new_token(std::size_t bytes = 32);

// What the database keeps of a token: its SHA-256 digest in lower-case hex. A leaked table then holds
// nothing that signs anyone in.
std::string token_hash(std::string_view token);

// A random version-4 UUID, lower case with hyphens: the ids of users, sign-ins, projects and pictures.
std::string new_uuid();

// Compares two digests without an early exit, so the time taken says nothing about where they differ.
bool same_digest(std::string_view a, std::string_view b);

} // namespace vantle::server
