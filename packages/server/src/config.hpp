#pragma once

// The server's options: command line first, then VANTLE_SERVER_* environment variables, then defaults.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vantle::server {

struct Config {
    std::string listen_host = "127.0.0.1";
    std::uint16_t listen_port = 8787; // 0: the system picks one; the chosen one is printed
    std::string database_url;         // "sqlite:PATH" or "postgresql://…"
    std::string public_url;           // how clients reach us (links in mail); default http://HOST:PORT
    std::optional<std::filesystem::path> mail_outbox;
    std::optional<std::string> smtp_url;
    std::optional<std::filesystem::path> tls_cert;
    std::optional<std::filesystem::path> tls_key;
    std::vector<std::string> cors_origins;             // app://vantle is allowed whatever this holds
    std::chrono::milliseconds event_heartbeat{25'000}; // idle time before an event stream sends ": ping"
    std::int64_t event_history = 50'000;               // events kept for streams that resume (all users)
    std::chrono::milliseconds reminder_poll{10'000};   // how often due reminders and check-ins are looked for
    bool push_http_loopback = false; // accept http:// push endpoints on this machine (test services)
    bool help = false;
};

// Reads an environment variable; tests pass their own.
using EnvLookup = std::function<const char*(const char*)>;

// args excludes the program name. A failure carries the message to print before exiting with 2.
std::expected<Config, std::string> parse_config(std::span<const char* const> args, const EnvLookup& env);

std::string usage_text();

// $XDG_DATA_HOME/vantle-server/server.db, ~/.local/share when XDG_DATA_HOME is unset or relative.
std::filesystem::path default_database_path(const EnvLookup& env);

} // namespace vantle::server
