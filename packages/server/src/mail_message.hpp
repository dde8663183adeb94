#pragma once

#include <chrono>
#include <expected>
#include <string>
#include <string_view>

namespace vantle::server {

// One plain-text e-mail to one person.
struct MailMessage {
    std::string to;      // a bare address
    std::string subject; // one line; may hold any UTF-8
    std::string body;    // UTF-8 text; line ends are normalised to CRLF
};

// The message as RFC 5322 text with CRLF line ends: From, To, Subject (RFC 2047 encoded when it is not
// plain ASCII), Date, Message-ID, MIME-Version, Content-Type text/plain; charset=utf-8 and
// Content-Transfer-Encoding 8bit, then the body. Refuses an address or subject that could add a header.
std::expected<std::string, std::string> format_message(const MailMessage& message, std::string_view from,
                                                       std::chrono::system_clock::time_point date,
                                                       std::string_view message_id);

// A new Message-ID value (with its angle brackets) under the domain of `from`.
std::string new_message_id(std::string_view from);

// The date as RFC 5322 writes it, in UTC: "Tue, 15 Dec 2026 15:19:48 +0000".
std::string mail_date(std::chrono::system_clock::time_point date);

} // namespace vantle::server
