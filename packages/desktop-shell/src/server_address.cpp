#include "server_address.hpp"

#include "glib_ptr.hpp"

#include <glib.h>

#include <fstream>
#include <system_error>

namespace vantle::shell {

std::optional<std::string> server_origin(std::string_view url) {
    const std::string text(url);
    GUriPtr uri(g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr));
    if (!uri) {
        return std::nullopt;
    }
    const char* scheme = g_uri_get_scheme(uri.get());
    const char* host = g_uri_get_host(uri.get());
    if (scheme == nullptr || host == nullptr || *host == '\0' || g_uri_get_userinfo(uri.get()) != nullptr) {
        return std::nullopt;
    }
    GCharPtr lower_scheme(g_ascii_strdown(scheme, -1));
    const std::string_view s(lower_scheme.get());
    if (s != "http" && s != "https") {
        return std::nullopt;
    }
    // Letters, digits, dots and hyphens (and colons of an IPv6 literal): the policy text splits at
    // blanks and semicolons, which a host may otherwise carry.
    for (const char* c = host; *c != '\0'; ++c) {
        if (g_ascii_isalnum(*c) == FALSE && *c != '.' && *c != '-' && *c != ':') {
            return std::nullopt;
        }
    }
    GCharPtr lower_host(g_ascii_strdown(host, -1));
    std::string origin = std::string(s) + "://";
    // An IPv6 literal keeps its brackets in an origin.
    const std::string_view h(lower_host.get());
    origin += h.find(':') != std::string_view::npos ? "[" + std::string(h) + "]" : std::string(h);
    const int port = g_uri_get_port(uri.get());
    const int default_port = s == "https" ? 443 : 80;
    if (port > 0 && port != default_port) {
        origin += ":" + std::to_string(port);
    }
    return origin;
}

std::string content_security_policy(const std::optional<std::string>& origin,
                                    const std::optional<std::string>& feed) {
    std::string connect = "connect-src 'self' ipc: http://ipc.localhost";
    if (origin) {
        connect += " " + *origin;
    }
    if (feed && feed != origin) {
        connect += " " + *feed;
    }
    return "default-src 'self'; "
           "style-src 'self' 'unsafe-inline'; "
           "font-src 'self' data:; "
           "img-src 'self' data: blob: http: https:; " +
           connect;
}

ServerAddress::ServerAddress(std::filesystem::path file, std::string_view default_url,
                             std::string_view feed_url)
    : m_file(std::move(file)), m_origin(server_origin(default_url)), m_feed(server_origin(feed_url)) {
    std::ifstream in(m_file);
    std::string saved;
    if (in && std::getline(in, saved)) {
        // A file edited into nonsense falls back to the default rather than locking the page out.
        if (auto origin = server_origin(saved)) {
            m_origin = std::move(origin);
        }
    }
}

std::string ServerAddress::policy_for_page() {
    m_served = m_origin;
    return policy();
}

std::expected<bool, std::string> ServerAddress::choose(std::string_view url) {
    auto origin = server_origin(url);
    if (!origin) {
        return std::unexpected(std::string("the server address must be an http:// or https:// address"));
    }
    if (origin != m_origin) {
        std::error_code ec;
        std::filesystem::create_directories(m_file.parent_path(), ec);
        const auto temporary = m_file.string() + ".new";
        {
            std::ofstream out(temporary, std::ios::trunc);
            out << *origin << '\n';
            if (!out.flush()) {
                return std::unexpected("could not keep the server address in " + m_file.string());
            }
        }
        std::filesystem::rename(temporary, m_file, ec);
        if (ec) {
            return std::unexpected("could not keep the server address in " + m_file.string() + ": " +
                                   ec.message());
        }
        m_origin = std::move(origin);
    }
    return m_served == m_origin;
}

} // namespace vantle::shell
