#include "single_instance.hpp"

#include "glib_ptr.hpp"

#include <gio/gunixsocketaddress.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vantle::shell {

namespace {

constexpr const char* kActivate = "activate";
constexpr const char* kAnswer = "ok\n";
// A later start may arrive while the first one is still setting up; it keeps knocking this long.
constexpr int kForwardAttempts = 200;
constexpr int kForwardPauseMs = 25;

std::uint64_t fnv1a(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    return hash;
}

// One round: connect, send the arguments, wait for the answer. False when the primary is not there yet.
bool try_forward(const std::filesystem::path& socket_file, const std::string& message) {
    GObjectPtr<GSocketClient> client(g_socket_client_new());
    g_socket_client_set_timeout(client.get(), 5);
    GObjectPtr<GSocketAddress> address(g_unix_socket_address_new(socket_file.c_str()));
    GObjectPtr<GSocketConnection> connection(
        g_socket_client_connect(client.get(), G_SOCKET_CONNECTABLE(address.get()), nullptr, nullptr));
    if (!connection) {
        return false;
    }
    GIOStream* stream = G_IO_STREAM(connection.get());
    if (!g_output_stream_write_all(g_io_stream_get_output_stream(stream), message.data(), message.size(),
                                   nullptr, nullptr, nullptr)) {
        return false;
    }
    char buffer[8] = {};
    gssize n = g_input_stream_read(g_io_stream_get_input_stream(stream), buffer, sizeof buffer - 1, nullptr,
                                   nullptr);
    return n > 0 && std::strncmp(buffer, kAnswer, 2) == 0;
}

} // namespace

std::filesystem::path instance_lock_file(const std::filesystem::path& app_data_dir) {
    return app_data_dir / "instance.lock";
}

std::filesystem::path instance_socket_file(const std::filesystem::path& app_data_dir) {
    // Named after the data folder, so programs with different data folders never meet, and short
    // enough for a socket address.
    char name[64];
    std::snprintf(name, sizeof name, "vantle-%016llx.sock",
                  static_cast<unsigned long long>(fnv1a(app_data_dir.string())));
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        return std::filesystem::path(runtime) / name;
    }
    return app_data_dir / name;
}

SingleInstance::SingleInstance(int lock_fd, std::filesystem::path socket_file)
    : m_lock_fd(lock_fd), m_socket_file(std::move(socket_file)) {}

SingleInstance::~SingleInstance() {
    if (m_service) {
        g_socket_service_stop(m_service.get());
        g_socket_listener_close(G_SOCKET_LISTENER(m_service.get()));
        m_service.reset();
        ::unlink(m_socket_file.c_str());
    }
    if (m_lock_fd >= 0) {
        ::close(m_lock_fd);
    }
}

std::expected<SingleInstance::Role, std::string>
SingleInstance::claim(const std::filesystem::path& lock_file, const std::filesystem::path& socket_file,
                      const std::vector<std::string>& arguments, std::unique_ptr<SingleInstance>& out) {
    std::error_code ec;
    std::filesystem::create_directories(lock_file.parent_path(), ec);
    if (ec) {
        return std::unexpected("cannot create " + lock_file.parent_path().string() + ": " + ec.message());
    }
    // Close-on-exec: the engine's helper processes must not inherit (and so keep) the lock.
    int fd = ::open(lock_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::unexpected("cannot open " + lock_file.string() + ": " + std::strerror(errno));
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        out.reset(new SingleInstance(fd, socket_file));
        return Role::Primary;
    }
    ::close(fd);

    std::string message = kActivate;
    for (const auto& argument : arguments) {
        message += '\t';
        message += argument;
    }
    message += '\n';
    for (int attempt = 0; attempt < kForwardAttempts; ++attempt) {
        if (try_forward(socket_file, message)) {
            return Role::Forwarded;
        }
        g_usleep(static_cast<gulong>(kForwardPauseMs) * 1000);
    }
    return std::unexpected(std::string("another Vantle holds the instance lock but does not answer"));
}

std::expected<std::unique_ptr<SingleInstance>, std::string>
SingleInstance::adopt(int fd, const std::filesystem::path& socket_file) {
    // Locking again through the same open file succeeds only if that file holds the lock already.
    if (::fcntl(fd, F_GETFD) < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return std::unexpected(std::string("the instance lock handed on by the launcher is not held"));
    }
    // From here on the engine's helper processes must not inherit it.
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    return std::unique_ptr<SingleInstance>(new SingleInstance(fd, socket_file));
}

std::expected<void, std::string> SingleInstance::listen(std::function<void()> on_activate) {
    m_on_activate = std::move(on_activate);
    // We hold the lock, so a socket file left there belongs to a program that died: replace it.
    ::unlink(m_socket_file.c_str());
    m_service.reset(g_socket_service_new());
    GObjectPtr<GSocketAddress> address(g_unix_socket_address_new(m_socket_file.c_str()));
    GErrorPtr error;
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(m_service.get()), address.get(),
                                       G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr,
                                       out_arg(error))) {
        return std::unexpected("cannot listen on " + m_socket_file.string() + ": " + error->message);
    }
    g_signal_connect(m_service.get(), "incoming",
                     G_CALLBACK(+[](GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
                         auto* self = static_cast<SingleInstance*>(data);
                         // The later start's arguments and folder are read and ignored: it only asks
                         // for the window.
                         // A client that connects and says nothing must not hold up the window.
                         g_socket_set_timeout(g_socket_connection_get_socket(connection), 2);
                         char buffer[4096] = {};
                         gssize n = g_input_stream_read(g_io_stream_get_input_stream(G_IO_STREAM(connection)),
                                                        buffer, sizeof buffer - 1, nullptr, nullptr);
                         if (n > 0 && std::strncmp(buffer, kActivate, std::strlen(kActivate)) == 0) {
                             // Answer first: the later start can end while the window comes up.
                             g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(connection)),
                                                       kAnswer, std::strlen(kAnswer), nullptr, nullptr,
                                                       nullptr);
                             g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
                             self->m_on_activate();
                         }
                         return TRUE;
                     }),
                     this);
    g_socket_service_start(m_service.get());
    return {};
}

} // namespace vantle::shell
