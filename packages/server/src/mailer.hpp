#pragma once

#include "mail_message.hpp"

#include <condition_variable>
#include <deque>
#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace vantle::server {

// Hands one formatted message to its destination. Called only from the mailer's own thread.
class MailTransport {
public:
    virtual ~MailTransport() = default;
    virtual std::expected<void, std::string> deliver(const MailMessage& message) = 0;
};

// Writes each message as one RFC 5322 file (NAME.eml) into a folder: first under a hidden temporary
// name, then renamed, so a reader of the folder never sees half a message. Names are made by the server.
class OutboxTransport final : public MailTransport {
public:
    OutboxTransport(std::filesystem::path folder, std::string from);
    std::expected<void, std::string> deliver(const MailMessage& message) override;

private:
    std::filesystem::path m_folder;
    std::string m_from;
};

// Sends through an SMTP server given as a URL (smtp://host:port or smtps://…, credentials in the URL).
// A plain smtp:// URL that carries credentials insists on STARTTLS, so a password never crosses in clear.
class SmtpTransport final : public MailTransport {
public:
    SmtpTransport(std::string url, std::string from);
    std::expected<void, std::string> deliver(const MailMessage& message) override;

private:
    std::string m_url;
    std::string m_from;
};

// Sends mail off the request path: send() queues and returns at once; one thread of its own delivers in
// order. A failed delivery is logged (never with the message's text) and dropped. The destructor
// delivers what is queued before it returns.
class Mailer {
public:
    explicit Mailer(std::unique_ptr<MailTransport> transport);
    ~Mailer();
    Mailer(const Mailer&) = delete;
    Mailer& operator=(const Mailer&) = delete;

    void send(MailMessage message);

private:
    void run();

    std::unique_ptr<MailTransport> m_transport;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<MailMessage> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace vantle::server
