#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace vantle::shell {

// Desktop notifications through the freedesktop notification service (libnotify).
class Notifier {
public:
    explicit Notifier(std::filesystem::path icon_file);
    ~Notifier();
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    void set_icon(std::filesystem::path icon_file) { m_icon_file = std::move(icon_file); }

    // Fails with the service's error, e.g. when no notification service runs; never crashes.
    std::expected<void, std::string> show(const std::string& title, const std::string& body) const;

private:
    std::filesystem::path m_icon_file;
};

} // namespace vantle::shell
