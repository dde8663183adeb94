#pragma once

#include "glib_ptr.hpp"

#include <gio/gio.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantle::shell {

// One running program per data folder: the first start holds an exclusive lock on a file in the
// data folder and listens on a Unix socket; a later start sends its arguments there, waits for the
// answer and ends. GtkApplication is not used: without a session bus it silently makes two primaries.
class SingleInstance {
public:
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    enum class Role { Primary, Forwarded };

    // Takes the lock, or hands `arguments` to the running program. On Primary, `out` holds the lock.
    static std::expected<Role, std::string> claim(const std::filesystem::path& lock_file,
                                                  const std::filesystem::path& socket_file,
                                                  const std::vector<std::string>& arguments,
                                                  std::unique_ptr<SingleInstance>& out);

    // Takes over a lock that the launcher claimed and handed on across exec (the same open file, so
    // the lock is already ours); fails when `fd` does not hold it.
    static std::expected<std::unique_ptr<SingleInstance>, std::string>
    adopt(int fd, const std::filesystem::path& socket_file);

    // The locked file's descriptor, for handing it on across exec.
    int lock_fd() const { return m_lock_fd; }

    // Starts answering later starts; `on_activate` runs on the main loop for each of them.
    std::expected<void, std::string> listen(std::function<void()> on_activate);

private:
    SingleInstance(int lock_fd, std::filesystem::path socket_file);

    int m_lock_fd;
    std::filesystem::path m_socket_file;
    GObjectPtr<GSocketService> m_service;
    std::function<void()> m_on_activate;
};

// Where the lock and the socket live for a data folder: the lock in the folder itself, the socket in
// $XDG_RUNTIME_DIR (or the folder when unset) under a name derived from the folder.
std::filesystem::path instance_lock_file(const std::filesystem::path& app_data_dir);
std::filesystem::path instance_socket_file(const std::filesystem::path& app_data_dir);

} // namespace vantle::shell
