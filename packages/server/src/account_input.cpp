#include "account_input.hpp"

namespace vantle::server {

namespace {

// Characters, not bytes: the screens count what people see. Continuation bytes of UTF-8 are skipped.
std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (const char c : text) {
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return count;
}

bool has_control_character(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            return true;
        }
    }
    return false;
}

} // namespace

std::string trim_text(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(blanks);
    return std::string(text.substr(first, last - first + 1));
}

std::string normalize_email(std::string_view email) {
    std::string out = trim_text(email);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::optional<std::string> email_problem(std::string_view email) {
    if (email.empty()) {
        return "Enter your email address.";
    }
    // One @, something before it, a dotted domain after it, no blanks or control characters: enough to
    // catch a typo; whether the address exists is what the e-mailed code proves.
    const auto at = email.find('@');
    const bool shaped = at != std::string_view::npos && at > 0 &&
                        email.find('@', at + 1) == std::string_view::npos && email.size() <= kEmailMaxBytes &&
                        !has_control_character(email) && email.find(' ') == std::string_view::npos;
    if (!shaped) {
        return "Enter a valid email address.";
    }
    const auto domain = email.substr(at + 1);
    const auto dot = domain.find('.');
    if (dot == std::string_view::npos || dot == 0 || domain.back() == '.' ||
        domain.find("..") != std::string_view::npos) {
        return "Enter a valid email address.";
    }
    return std::nullopt;
}

std::optional<std::string> password_problem(std::string_view password) {
    if (character_count(password) < kPasswordMinLength) {
        return "Use at least 8 characters.";
    }
    if (character_count(password) > kPasswordMaxLength) {
        return "Use at most 1024 characters.";
    }
    return std::nullopt;
}

std::optional<std::string> name_problem(std::string_view name) {
    if (name.empty()) {
        return "Enter your name.";
    }
    if (character_count(name) > kNameMaxLength) {
        return "Use at most 100 characters.";
    }
    if (has_control_character(name)) {
        return "Use letters, numbers and punctuation only.";
    }
    return std::nullopt;
}

std::string string_field(const nlohmann::json& body, const char* key) {
    if (!body.is_object()) {
        return {};
    }
    const auto found = body.find(key);
    if (found == body.end() || !found->is_string()) {
        return {};
    }
    return found->get<std::string>();
}

} // namespace vantle::server
