/*
 * Builds the text of one mail. format_message first checks the values bound for the headers, then
 * writes the header lines, an empty line and the body, so a refused message leaves nothing half
 * built. The helpers each fit one value to its place: a subject that is not plain ASCII becomes
 * encoded words, a body gets CRLF line ends, a time becomes a UTC date. The Message-ID is an
 * argument of format_message, which does not make one itself; new_message_id does. Nothing here
 * keeps state between calls.
 */
#include "mail_message.hpp"

#include "tokens.hpp"

#include <sodium.h>

#include <array>
#include <ctime>

namespace vantle::server {

namespace {

// Accepts space to tilde only: tabs, line breaks and DEL count as not plain, and an empty text
// passes.
bool is_plain_ascii(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte > 0x7e) {
            return false;
        }
    }
    return true;
}

// An address we put into a header: printable ASCII without blanks, brackets or list separators.
bool is_safe_address(std::string_view address) {
    if (address.empty() || !is_plain_ascii(address)) {
        return false;
    }
    return address.find_first_of(" <>,;:\"()[]\\") == std::string_view::npos &&
           address.find('@') != std::string_view::npos;
}

// RFC 2047 encoded words for a subject with non-ASCII text, each under the 75-character word limit and
// never cutting a UTF-8 sequence in two.
std::string encode_subject(std::string_view subject) {
    if (is_plain_ascii(subject)) {
        return std::string(subject);
    }
    constexpr std::size_t chunk = 39; // bytes per word: 52 base64 characters plus 12 of framing
    std::string out;
    std::size_t at = 0;
    while (at < subject.size()) {
        std::size_t end = std::min(subject.size(), at + chunk);
        // A cut that would land inside a character moves back to its first byte: with a three-byte
        // character at bytes 38 to 40, end goes from 39 to 38 and the next word starts with it.
        while (end < subject.size() && (static_cast<unsigned char>(subject[end]) & 0xC0) == 0x80) {
            --end;
        }
        const auto* bytes = reinterpret_cast<const unsigned char*>(subject.data() + at);
        const std::size_t length = end - at;
        // The length macro counts the closing NUL, 53 for a full chunk, so the resize below cuts
        // back to the 52 real characters.
        std::string encoded(sodium_base64_ENCODED_LEN(length, sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(encoded.data(), encoded.size(), bytes, length, sodium_base64_VARIANT_ORIGINAL);
        encoded.resize(std::char_traits<char>::length(encoded.c_str()));
        if (!out.empty()) {
            out += "\r\n "; // folded continuation line
        }
        out += "=?UTF-8?B?" + encoded + "?=";
        at = end;
    }
    return out;
}

// Normalises every line end to CRLF.
std::string crlf_lines(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 40);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            // A CR LF pair is one break, not two; a lone CR or LF also gives one CRLF.
            if (i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else {
            out += c;
        }
    }
    if (!out.ends_with("\r\n")) {
        out += "\r\n";
    }
    return out;
}

// Answers the text inside the last brackets, a@b for "Ann <a@b>", or the whole text without them.
// The view points into the caller's characters.
std::string_view address_part(std::string_view from) {
    const auto open = from.rfind('<');
    const auto close = from.rfind('>');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
        return from.substr(open + 1, close - open - 1);
    }
    return from;
}

} // namespace

std::string mail_date(std::chrono::system_clock::time_point date) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(date);
    std::tm parts{};
    // UTC here is what makes the fixed +0000 below true.
    gmtime_r(&seconds, &parts);
    // strftime's %a and %b follow the C locale, which RFC 5322 wants; the server never changes it.
    std::array<char, 64> text{};
    const auto length = std::strftime(text.data(), text.size(), "%a, %d %b %Y %H:%M:%S +0000", &parts);
    return std::string(text.data(), length);
}

std::string new_message_id(std::string_view from) {
    const auto address = address_part(from);
    const auto at = address.rfind('@');
    const std::string_view domain = at == std::string_view::npos ? "localhost" : address.substr(at + 1);
    return "<" + new_token(18) + "@" + std::string(domain) + ">";
}

std::expected<std::string, std::string> format_message(const MailMessage& message, std::string_view from,
                                                       std::chrono::system_clock::time_point date,
                                                       std::string_view message_id) {
    if (!is_safe_address(message.to)) {
        return std::unexpected("the recipient address cannot be written into a mail header");
    }
    // The raw subject is checked, because encode_subject adds line breaks of its own when it
    // folds. The sender may carry a display name, so is_safe_address would be too strict for it.
    if (message.subject.find_first_of("\r\n") != std::string::npos ||
        from.find_first_of("\r\n") != std::string_view::npos ||
        message_id.find_first_of("\r\n") != std::string_view::npos) {
        return std::unexpected("a mail header value holds a line break");
    }
    std::string out;
    out += "From: " + std::string(from) + "\r\n";
    out += "To: " + message.to + "\r\n";
    out += "Subject: " + encode_subject(message.subject) + "\r\n";
    out += "Date: " + mail_date(date) + "\r\n";
    out += "Message-ID: " + std::string(message_id) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=utf-8\r\n";
    out += "Content-Transfer-Encoding: 8bit\r\n";
    out += "\r\n";
    out += crlf_lines(message.body);
    return out;
}

} // namespace vantle::server
