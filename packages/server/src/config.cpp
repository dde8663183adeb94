#include "config.hpp"

#include <charconv>
#include <string_view>

namespace vantle::server {
namespace {

struct Option {
    std::string_view flag;
    std::string_view env; // VANTLE_SERVER_…
};

constexpr Option kListen{"--listen", "VANTLE_SERVER_LISTEN"};
constexpr Option kDb{"--db", "VANTLE_SERVER_DB"};
constexpr Option kPublicUrl{"--public-url", "VANTLE_SERVER_PUBLIC_URL"};
constexpr Option kMailOutbox{"--mail-outbox", "VANTLE_SERVER_MAIL_OUTBOX"};
constexpr Option kSmtp{"--smtp", "VANTLE_SERVER_SMTP"};
constexpr Option kTlsCert{"--tls-cert", "VANTLE_SERVER_TLS_CERT"};
constexpr Option kTlsKey{"--tls-key", "VANTLE_SERVER_TLS_KEY"};
constexpr Option kCorsOrigin{"--cors-origin", "VANTLE_SERVER_CORS_ORIGIN"};
constexpr Option kEventHeartbeat{"--event-heartbeat-ms", "VANTLE_SERVER_EVENT_HEARTBEAT_MS"};
constexpr Option kEventHistory{"--event-history", "VANTLE_SERVER_EVENT_HISTORY"};
constexpr Option kReminderPoll{"--reminder-poll-ms", "VANTLE_SERVER_REMINDER_POLL_MS"};
constexpr Option kPushHttpLoopback{"--push-http-loopback", "VANTLE_SERVER_PUSH_HTTP_LOOPBACK"};
constexpr Option kOptions[] = {kListen,         kDb,           kPublicUrl,    kMailOutbox,
                               kSmtp,           kTlsCert,      kTlsKey,       kCorsOrigin,
                               kEventHeartbeat, kEventHistory, kReminderPoll, kPushHttpLoopback};

std::expected<void, std::string> set_listen(Config& c, std::string_view value) {
    const auto colon = value.rfind(':');
    if (colon == std::string_view::npos || colon == 0) {
        return std::unexpected("--listen wants HOST:PORT, for example 127.0.0.1:8787 (got \"" +
                               std::string(value) + "\")");
    }
    auto host = value.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2); // [::1]:8787
    }
    const auto port_text = value.substr(colon + 1);
    unsigned port = 0;
    const auto [end, ec] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), port);
    if (ec != std::errc{} || end != port_text.data() + port_text.size() || port > 65535 ||
        port_text.empty()) {
        return std::unexpected("--listen: the port must be a number from 0 to 65535 (got \"" +
                               std::string(port_text) + "\")");
    }
    c.listen_host = std::string(host);
    c.listen_port = static_cast<std::uint16_t>(port);
    return {};
}

std::expected<void, std::string> set_db(Config& c, std::string_view value) {
    if (value.starts_with("sqlite:") && value.size() > 7) {
        c.database_url = std::string(value);
        return {};
    }
    if (value.starts_with("postgresql://") || value.starts_with("postgres://")) {
        c.database_url = std::string(value);
        return {};
    }
    // Not echoed: a PostgreSQL address can carry a password.
    return std::unexpected(std::string("--db wants sqlite:PATH or postgresql://…"));
}

std::expected<void, std::string> set_url(std::string& out, std::string_view flag, std::string_view value) {
    if (!value.starts_with("http://") && !value.starts_with("https://")) {
        return std::unexpected(std::string(flag) + " wants an http:// or https:// address");
    }
    out = std::string(value);
    while (out.ends_with('/')) {
        out.pop_back();
    }
    return {};
}

// A whole number from 1 to `most`.
std::expected<std::int64_t, std::string> positive(std::string_view flag, std::string_view value,
                                                  std::int64_t most) {
    std::int64_t n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc{} || end != value.data() + value.size() || n < 1 || n > most) {
        return std::unexpected(std::string(flag) + " wants a whole number from 1 to " + std::to_string(most) +
                               " (got \"" + std::string(value) + "\")");
    }
    return n;
}

std::expected<void, std::string> apply(Config& c, const Option& o, std::string_view value) {
    if (value.empty()) {
        return std::unexpected(std::string(o.flag) + " needs a value");
    }
    if (o.flag == kListen.flag) {
        return set_listen(c, value);
    }
    if (o.flag == kDb.flag) {
        return set_db(c, value);
    }
    if (o.flag == kPublicUrl.flag) {
        return set_url(c.public_url, o.flag, value);
    }
    if (o.flag == kMailOutbox.flag) {
        c.mail_outbox = std::filesystem::path(value);
    } else if (o.flag == kSmtp.flag) {
        if (!value.starts_with("smtp://") && !value.starts_with("smtps://")) {
            return std::unexpected(std::string("--smtp wants an smtp:// or smtps:// address"));
        }
        c.smtp_url = std::string(value);
    } else if (o.flag == kTlsCert.flag) {
        c.tls_cert = std::filesystem::path(value);
    } else if (o.flag == kTlsKey.flag) {
        c.tls_key = std::filesystem::path(value);
    } else if (o.flag == kCorsOrigin.flag) {
        c.cors_origins.emplace_back(value);
    } else if (o.flag == kEventHeartbeat.flag) {
        auto ms = positive(o.flag, value, 3'600'000);
        if (!ms) {
            return std::unexpected(ms.error());
        }
        c.event_heartbeat = std::chrono::milliseconds(*ms);
    } else if (o.flag == kEventHistory.flag) {
        auto n = positive(o.flag, value, 100'000'000);
        if (!n) {
            return std::unexpected(n.error());
        }
        c.event_history = *n;
    } else if (o.flag == kReminderPoll.flag) {
        auto ms = positive(o.flag, value, 3'600'000);
        if (!ms) {
            return std::unexpected(ms.error());
        }
        c.reminder_poll = std::chrono::milliseconds(*ms);
    } else if (o.flag == kPushHttpLoopback.flag) {
        if (value != "on" && value != "off") {
            return std::unexpected(std::string(o.flag) + " wants on or off");
        }
        c.push_http_loopback = value == "on";
    }
    return {};
}

const Option* find_option(std::string_view flag) {
    for (const auto& o : kOptions) {
        if (o.flag == flag) {
            return &o;
        }
    }
    return nullptr;
}

} // namespace

std::filesystem::path default_database_path(const EnvLookup& env) {
    std::filesystem::path base;
    const char* xdg = env("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg != '\0' && std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = env("HOME");
        base = std::filesystem::path(home != nullptr && *home != '\0' ? home : ".") / ".local" / "share";
    }
    return base / "vantle-server" / "server.db";
}

std::expected<Config, std::string> parse_config(std::span<const char* const> args, const EnvLookup& env) {
    Config c;
    std::vector<std::pair<const Option*, std::string>> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") {
            c.help = true;
            return c;
        }
        std::string_view value;
        bool inline_value = false;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            inline_value = true;
        }
        const Option* o = find_option(arg);
        if (o == nullptr) {
            return std::unexpected("unknown option \"" + std::string(arg) + "\" (see --help)");
        }
        if (!inline_value) {
            if (i + 1 >= args.size()) {
                return std::unexpected(std::string(arg) + " needs a value");
            }
            value = args[++i];
        }
        given.emplace_back(o, std::string(value));
    }

    // Environment first, so options given on the command line win.
    for (const auto& o : kOptions) {
        bool on_command_line = false;
        for (const auto& g : given) {
            on_command_line = on_command_line || g.first == &o;
        }
        const char* value = env(std::string(o.env).c_str());
        if (on_command_line || value == nullptr || *value == '\0') {
            continue;
        }
        if (o.flag == kCorsOrigin.flag) {
            // Several origins in one variable, separated by commas.
            std::string_view all = value;
            while (!all.empty()) {
                const auto comma = all.find(',');
                const auto one = all.substr(0, comma);
                if (!one.empty()) {
                    c.cors_origins.emplace_back(one);
                }
                all = comma == std::string_view::npos ? std::string_view{} : all.substr(comma + 1);
            }
            continue;
        }
        if (auto r = apply(c, o, value); !r) {
            return std::unexpected(std::string(o.env) + ": " + r.error());
        }
    }
    for (const auto& [o, value] : given) {
        if (auto r = apply(c, *o, value); !r) {
            return std::unexpected(r.error());
        }
    }

    if (c.tls_cert.has_value() != c.tls_key.has_value()) {
        return std::unexpected(std::string("--tls-cert and --tls-key go together"));
    }
    if (c.database_url.empty()) {
        c.database_url = "sqlite:" + default_database_path(env).string();
    }
    if (c.public_url.empty()) {
        const bool v6 = c.listen_host.find(':') != std::string::npos;
        c.public_url = std::string(c.tls_cert ? "https://" : "http://") + (v6 ? "[" : "") + c.listen_host +
                       (v6 ? "]" : "") + ":" + std::to_string(c.listen_port);
    }
    return c;
}

std::string usage_text() {
    return R"(Usage: vantle-server [OPTION…]

Answers the Vantle client's API over HTTP. Every option can also be given as an environment variable
(shown in brackets); the command line wins.

  --listen HOST:PORT    where to listen (default 127.0.0.1:8787; port 0 picks a free one)  [VANTLE_SERVER_LISTEN]
  --db URL              sqlite:PATH or postgresql://… (default $XDG_DATA_HOME/vantle-server/server.db)
                                                                                            [VANTLE_SERVER_DB]
  --public-url URL      the address clients use, for links in mail (default http://HOST:PORT)
                                                                                    [VANTLE_SERVER_PUBLIC_URL]
  --mail-outbox DIR     write outgoing mail as files in DIR instead of sending it  [VANTLE_SERVER_MAIL_OUTBOX]
  --smtp URL            send mail through this smtp:// or smtps:// server                [VANTLE_SERVER_SMTP]
  --tls-cert FILE       serve HTTPS with this certificate chain (PEM)                [VANTLE_SERVER_TLS_CERT]
  --tls-key FILE        … and this private key (PEM)                                  [VANTLE_SERVER_TLS_KEY]
  --cors-origin ORIGIN  an origin whose pages may call the server; repeatable (app://vantle always may)
                                                                  [VANTLE_SERVER_CORS_ORIGIN, comma-separated]
  --event-heartbeat-ms MS  idle time before an event stream sends a keep-alive comment (default 25000)
                                                                            [VANTLE_SERVER_EVENT_HEARTBEAT_MS]
  --event-history N     events kept so a reconnecting stream can catch up (default 50000, all users together)
                                                                                 [VANTLE_SERVER_EVENT_HISTORY]
  --reminder-poll-ms MS  how often due reminders and end-of-day check-ins are looked for (default 10000)
                                                                              [VANTLE_SERVER_REMINDER_POLL_MS]
  --push-http-loopback on|off  also accept http:// push endpoints on 127.0.0.1, localhost or [::1], for
                        test services (default off)                        [VANTLE_SERVER_PUSH_HTTP_LOOPBACK]
  --help                this text

SIGTERM or SIGINT drains: no new connections, requests in flight finish, event streams close, exit 0.
)";
}

} // namespace vantle::server
