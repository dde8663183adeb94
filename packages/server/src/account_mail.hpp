#pragma once

#include "mail_message.hpp"

#include <string>

namespace vantle::server {

// The e-mails that carry a six-digit code.
MailMessage verification_mail(const std::string& to, const std::string& name, const std::string& code);
MailMessage reset_mail(const std::string& to, const std::string& code);

// The From line for our mail: "Vantle <no-reply@HOST>", HOST taken from the public address when it has a
// name, else "localhost".
std::string mail_sender(const std::string& public_url);

} // namespace vantle::server
