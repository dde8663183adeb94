#include "autostart.hpp"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace vantle::shell {

namespace {

constexpr const char* kEntryName = "app.vantle.windows.desktop";

} // namespace

std::string quote_exec_argument(const std::string& argument) {
    bool needs_quotes = argument.empty();
    for (char c : argument) {
        if (std::strchr(" \t\n\"'\\><~|&;$*?#()`", c) != nullptr) {
            needs_quotes = true;
        }
    }
    std::string quoted;
    if (!needs_quotes) {
        quoted = argument;
    } else {
        quoted = "\"";
        for (char c : argument) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') {
                quoted += '\\';
            }
            quoted += c;
        }
        quoted += '"';
    }
    // The key file format escapes backslashes once more.
    std::string escaped;
    for (char c : quoted) {
        if (c == '\\') {
            escaped += "\\\\";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

Autostart::Autostart(std::filesystem::path config_dir, std::filesystem::path executable)
    : m_config_dir(std::move(config_dir)), m_executable(std::move(executable)) {}

std::filesystem::path Autostart::entry_path() const {
    return m_config_dir / "autostart" / kEntryName;
}

std::string Autostart::entry_text() const {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Vantle\n"
           "Comment=Tasks and day planner\n"
           "Exec=" +
           quote_exec_argument(m_executable.string()) +
           " --hidden\n"
           "Icon=app.vantle.windows\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

std::expected<void, std::string> Autostart::enable() const {
    std::error_code ec;
    std::filesystem::create_directories(entry_path().parent_path(), ec);
    if (ec) {
        return std::unexpected(ec.message());
    }
    auto text = entry_text();
    GError* error = nullptr;
    if (!g_file_set_contents(entry_path().c_str(), text.data(), static_cast<gssize>(text.size()), &error)) {
        std::string message = error->message;
        g_error_free(error);
        return std::unexpected(message);
    }
    return {};
}

std::expected<void, std::string> Autostart::disable() const {
    std::error_code ec;
    std::filesystem::remove(entry_path(), ec);
    if (ec) {
        return std::unexpected(ec.message());
    }
    return {};
}

bool Autostart::is_enabled() const {
    GKeyFile* file = g_key_file_new();
    bool enabled = false;
    if (g_key_file_load_from_file(file, entry_path().c_str(), G_KEY_FILE_NONE, nullptr)) {
        // A session manager turns an entry off with Hidden=true or X-GNOME-Autostart-enabled=false.
        bool hidden = g_key_file_get_boolean(file, "Desktop Entry", "Hidden", nullptr);
        GError* error = nullptr;
        bool gnome_enabled =
            g_key_file_get_boolean(file, "Desktop Entry", "X-GNOME-Autostart-enabled", &error);
        if (error != nullptr) {
            gnome_enabled = true;
            g_error_free(error);
        }
        enabled = !hidden && gnome_enabled;
    }
    g_key_file_free(file);
    return enabled;
}

} // namespace vantle::shell
