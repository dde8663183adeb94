#include "account_mail.hpp"

namespace vantle::server {

MailMessage verification_mail(const std::string& to, const std::string& name, const std::string& code) {
    return {to, "Your Vantle code: " + code,
            "Hi " + name + ",\n\nYour code to confirm your email address is:\n\n    " + code +
                "\n\nEnter it in Vantle. It expires in 10 minutes.\n\nIf you didn't create a Vantle account, "
                "you can ignore this email.\n"};
}

MailMessage reset_mail(const std::string& to, const std::string& code) {
    return {
        to, "Your Vantle code: " + code,
        "Hi,\n\nYour code to set a new Vantle password is:\n\n    " + code +
            "\n\nEnter it in Vantle. It expires in 10 minutes. Setting a new password signs you out on your "
            "other devices.\n\nIf you didn't ask for a new password, you can ignore this email: your "
            "password stays as it is.\n"};
}

std::string mail_sender(const std::string& public_url) {
    std::string host;
    const auto scheme = public_url.find("://");
    if (scheme != std::string::npos) {
        host = public_url.substr(scheme + 3);
        host = host.substr(0, host.find_first_of("/:?#"));
        if (const auto at = host.rfind('@'); at != std::string::npos) {
            host = host.substr(at + 1);
        }
    }
    // A bare IP address or an empty host makes no mail domain.
    const bool named =
        !host.empty() && host.find_first_not_of("0123456789.[]") != std::string::npos &&
        host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-") ==
            std::string::npos;
    return "Vantle <no-reply@" + (named ? host : std::string("localhost")) + ">";
}

} // namespace vantle::server
