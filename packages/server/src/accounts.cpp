#include "accounts.hpp"

#include "account_mail.hpp"
#include "moments.hpp"
#include "passwords.hpp"
#include "tokens.hpp"

#include <sodium.h>

#include <stdexcept>

namespace vantle::server {

namespace {

class NoMailTransport final : public MailTransport {
public:
    std::expected<void, std::string> deliver(const MailMessage&) override {
        return std::unexpected("no --mail-outbox or --smtp is set; a message was not sent");
    }
};

// libsodium must be set up before its first use; doing it here covers every account route.
std::string make_decoy_hash() {
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium cannot start");
    }
    return hash_password(new_token()).value_or("");
}

} // namespace

std::unique_ptr<MailTransport> make_mail_transport(const Config& config) {
    const std::string from = mail_sender(config.public_url);
    if (config.mail_outbox) {
        return std::make_unique<OutboxTransport>(*config.mail_outbox, from);
    }
    if (config.smtp_url) {
        return std::make_unique<SmtpTransport>(*config.smtp_url, from);
    }
    return std::make_unique<NoMailTransport>();
}

Accounts::Accounts(const ServerContext& ctx, std::unique_ptr<MailTransport> transport)
    : m_config(ctx.config), m_db(ctx.db), m_events(ctx.events), m_mailer(std::move(transport)),
      m_decoy_hash(make_decoy_hash()) {}

Accounts::~Accounts() {
    m_hashing.join();
}

std::int64_t Accounts::now() const {
    return to_millis(std::chrono::system_clock::now());
}

} // namespace vantle::server
