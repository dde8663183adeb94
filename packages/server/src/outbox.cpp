#include "mailer.hpp"

#include "tokens.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace vantle::server {

OutboxTransport::OutboxTransport(std::filesystem::path folder, std::string from)
    : m_folder(std::move(folder)), m_from(std::move(from)) {}

std::expected<void, std::string> OutboxTransport::deliver(const MailMessage& message) {
    const auto now = std::chrono::system_clock::now();
    auto text = format_message(message, m_from, now, new_message_id(m_from));
    if (!text) {
        return std::unexpected(text.error());
    }
    std::error_code error;
    std::filesystem::create_directories(m_folder, error);
    if (error) {
        return std::unexpected("cannot create the outbox folder: " + error.message());
    }
    // The time first, so a listing sorts in sending order; the random part keeps names unique.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::array<char, 24> stamp{};
    std::snprintf(stamp.data(), stamp.size(), "%016lld", static_cast<long long>(millis));
    const std::string name = std::string(stamp.data()) + "-" + new_token(9) + ".eml";
    const auto final_path = m_folder / name;
    const auto temporary = m_folder / ("." + name + ".tmp");
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(text->data(), static_cast<std::streamsize>(text->size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, error);
            return std::unexpected("cannot write to the outbox folder");
        }
    }
    std::filesystem::rename(temporary, final_path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return std::unexpected("cannot place the message in the outbox: " + error.message());
    }
    return {};
}

} // namespace vantle::server
