#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace vantle::shell {

// Start with the system: an XDG autostart entry that starts the program with "--hidden". The page may
// enable, disable and query it; nothing in the program enables it on its own.
class Autostart {
public:
    // `config_dir` is $XDG_CONFIG_HOME (~/.config); `executable` the program to start.
    Autostart(std::filesystem::path config_dir, std::filesystem::path executable);

    std::filesystem::path entry_path() const;
    std::expected<void, std::string> enable() const;
    std::expected<void, std::string> disable() const;
    bool is_enabled() const;

    // The entry's text: Exec quoted as the desktop entry rules require.
    std::string entry_text() const;

private:
    std::filesystem::path m_config_dir;
    std::filesystem::path m_executable;
};

// Quotes one argument of an Exec line (desktop entry rules), including the key-file escaping.
std::string quote_exec_argument(const std::string& argument);

} // namespace vantle::shell
