#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantle::shell {

// "scheme://host[:port]" of an http or https address, lower-cased, without a default port; nullopt
// for anything else (another scheme, no host, user info, a malformed address).
std::optional<std::string> server_origin(std::string_view url);

// The page's policy: its own files only, except that connections may also go to `origin` (the
// account server) and `feed` (the build's release feed), when there are.
std::string content_security_policy(const std::optional<std::string>& origin,
                                    const std::optional<std::string>& feed = std::nullopt);

// The account server the page may connect to. The page chooses it; it is kept in a file of the
// shell's, so the policy of the next start (and of a reload) already allows it.
class ServerAddress {
public:
    // `file` keeps the chosen origin; `default_url` is the build's server, used until one is chosen.
    // `feed_url` is the build's release feed, reachable whatever server is chosen (none when empty).
    ServerAddress(std::filesystem::path file, std::string_view default_url, std::string_view feed_url = {});

    // The origin connections may go to now: the chosen one, else the default's.
    const std::optional<std::string>& origin() const { return m_origin; }
    // The policy for anything served now that is not a document.
    std::string policy() const { return content_security_policy(m_origin, m_feed); }
    // The policy for a document served now; remembers that the page runs under it.
    std::string policy_for_page();
    // Keeps `url`'s origin. True when the page's policy already allows it; false when the page must
    // load again for its connections to reach it.
    std::expected<bool, std::string> choose(std::string_view url);

private:
    std::filesystem::path m_file;
    std::optional<std::string> m_origin;
    std::optional<std::string> m_feed;
    std::optional<std::string> m_served;
};

} // namespace vantle::shell
