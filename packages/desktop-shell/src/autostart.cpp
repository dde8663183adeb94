/*
 * Keeps the start-with-the-system setting in one file on disk and caches nothing, so each query
 * reflects the file as it is at that moment. Enabling builds the entry around the quoted program
 * path and writes it, and disabling deletes it. The query parses the file rather than testing that
 * it exists, because an entry can be present and still be switched off.
 */
#include "autostart.hpp"

#include "glib_ptr.hpp"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace vantle::shell {

namespace {

constexpr const char* kEntryName = "app.vantle.windows.desktop";

} // namespace

// Works in two passes whose order matters: quoting first, then doubling every backslash, including
// those the first pass added. A path with a space only gains the surrounding quotes, while
// /opt/a$b becomes "/opt/a\$b" and then "/opt/a\\$b".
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
    GErrorPtr error;
    // Replaces any entry already there, so a Hidden=true set by a session manager is cleared: the
    // new text has no such key.
    if (!g_file_set_contents(entry_path().c_str(), text.data(), static_cast<gssize>(text.size()),
                             out_arg(error))) {
        return std::unexpected(std::string(error->message));
    }
    return {};
}

std::expected<void, std::string> Autostart::disable() const {
    std::error_code ec;
    // Removing a file that does not exist sets no error, so disabling twice succeeds.
    std::filesystem::remove(entry_path(), ec);
    if (ec) {
        return std::unexpected(ec.message());
    }
    return {};
}

bool Autostart::is_enabled() const {
    GKeyFilePtr file(g_key_file_new());
    if (!g_key_file_load_from_file(file.get(), entry_path().c_str(), G_KEY_FILE_NONE, nullptr)) {
        return false;
    }
    // A session manager turns an entry off with Hidden=true or X-GNOME-Autostart-enabled=false.
    bool hidden = g_key_file_get_boolean(file.get(), "Desktop Entry", "Hidden", nullptr);
    GErrorPtr error;
    bool gnome_enabled =
        g_key_file_get_boolean(file.get(), "Desktop Entry", "X-GNOME-Autostart-enabled", out_arg(error));
    // A missing key also reads as false; only the error tells it from a written false, and without
    // the key the entry counts as on.
    if (error) {
        gnome_enabled = true;
    }
    return !hidden && gnome_enabled;
}

} // namespace vantle::shell
