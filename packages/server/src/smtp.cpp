/*
 * Sends one mail message per call over SMTP with libcurl's easy interface. A delivery formats the
 * message, builds a curl handle and a recipient list for that call alone, and blocks its thread
 * until the transfer ends or times out. curl pulls the text through a callback that walks a cursor
 * on the caller's stack. Failures come back as strings in the expected value.
 */
#include "mailer.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>

namespace vantle::server {

namespace {

struct Reader {
    std::string_view text;
    std::size_t at = 0;
};

// curl calls this until it returns 0, the end of the message. With 100 bytes left and room for 64
// it hands over 64, then 36, then 0.
std::size_t read_chunk(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* reader = static_cast<Reader*>(user);
    const std::size_t room = size * count;
    const std::size_t length = std::min(room, reader->text.size() - reader->at);
    std::memcpy(buffer, reader->text.data() + reader->at, length);
    reader->at += length;
    return length;
}

void global_init_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string bare_address(std::string_view from) {
    const auto open = from.rfind('<');
    const auto close = from.rfind('>');
    if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
        return std::string(from.substr(open, close - open + 1));
    }
    return "<" + std::string(from) + ">";
}

} // namespace

SmtpTransport::SmtpTransport(std::string url, std::string from)
    : m_url(std::move(url)), m_from(std::move(from)) {
    global_init_once();
}

std::expected<void, std::string> SmtpTransport::deliver(const MailMessage& message) {
    auto text = format_message(message, m_from, std::chrono::system_clock::now(), new_message_id(m_from));
    if (!text) {
        return std::unexpected(text.error());
    }
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        return std::unexpected("cannot start an SMTP transfer");
    }
    const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(
        curl_slist_append(nullptr, ("<" + message.to + ">").c_str()), curl_slist_free_all);
    // The reader only views the text, so both must outlive curl_easy_perform.
    Reader reader{*text};
    const std::string mail_from = bare_address(m_from);
    // An @ in the URL means a user name or password before the host; TLS is then required,
    // otherwise it is used when offered.
    const bool has_credentials = m_url.find('@') != std::string::npos;
    curl_easy_setopt(curl.get(), CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_FROM, mail_from.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(curl.get(), CURLOPT_READFUNCTION, read_chunk);
    curl_easy_setopt(curl.get(), CURLOPT_READDATA, &reader);
    curl_easy_setopt(curl.get(), CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_USE_SSL, has_credentials ? CURLUSESSL_ALL : CURLUSESSL_TRY);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 60L);
    // Keeps curl from using signals for its timeouts, which do not mix with threads.
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    const CURLcode result = curl_easy_perform(curl.get());
    if (result != CURLE_OK) {
        // curl's own text names the failure; the URL is left out, it may hold a password.
        return std::unexpected(std::string("SMTP delivery failed: ") + curl_easy_strerror(result));
    }
    return {};
}

} // namespace vantle::server
