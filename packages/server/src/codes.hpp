#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace vantle::server {

// The six-digit codes sent by e-mail to confirm an address or to set a new password.
enum class CodePurpose { Verify, Reset };

inline constexpr std::chrono::minutes kCodeLifetime{10};
inline constexpr int kCodeAttempts = 5;

// A uniformly drawn code from 000000 to 999999.
std::string new_code();

// True for exactly six ASCII digits.
bool is_code_text(std::string_view text);

// What the database keeps of a code: a BLAKE2b digest (hex) over the user, the purpose and the code, so the
// same code sent to two people or for two purposes never has the same stored form.
std::string code_hash(std::string_view user_id, CodePurpose purpose, std::string_view code);

struct StoredCode {
    std::string hash;
    std::chrono::system_clock::time_point expires_at;
    int attempts = 0; // wrong answers so far
};

enum class CodeCheck { Right, Wrong, Expired, Exhausted };

// Judges one answer. An expired or exhausted code stays dead even when the answer is right; after a Wrong
// the caller records one more attempt.
CodeCheck check_code(const StoredCode& stored, std::string_view user_id, CodePurpose purpose,
                     std::string_view answer, std::chrono::system_clock::time_point now);

} // namespace vantle::server
