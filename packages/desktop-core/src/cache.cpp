/*
 * Keeps named texts on disk, one file per name, inside a cache folder that is created on demand.
 * Reading and writing both start in cache_file, which checks the name before anything touches the
 * disk. A write fills a temporary file, syncs it and renames it over the old one, so a reader sees
 * either the old or the new content.
 */
#include "vantle/core/cache.hpp"

#include "try.hpp"

#include <glib.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vantle::core {
namespace {

StoreError system_error(int err) {
    return StoreError::system(std::strerror(err));
}

// The file of a cache name, its folder created.
std::expected<std::filesystem::path, StoreError> cache_file(const std::filesystem::path& cache_dir,
                                                            std::string_view name) {
    if (!is_valid_cache_name(name)) {
        return std::unexpected(StoreError::invalid("bad cache name"));
    }
    std::error_code ec;
    std::filesystem::create_directories(cache_dir, ec);
    if (ec) {
        return std::unexpected(StoreError::system(ec.message()));
    }
    return cache_dir / (std::string(name) + ".json");
}

// Closes the descriptor on every path out.
struct Fd {
    // Must not be copied, as both copies would close the same descriptor.
    int fd;
    ~Fd() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

// The system may take fewer bytes than offered: if 10 of 25 are written, the loop goes on with the
// other 15. A call interrupted by a signal is repeated.
std::expected<void, StoreError> write_all(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(system_error(errno));
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

} // namespace

// Without dots and slashes a name stays one path component and cannot match another entry's
// temporary file. At most 80 characters plus ".json.tmp" makes 89 bytes.
bool is_valid_cache_name(std::string_view name) {
    if (name.empty() || name.size() > 80) {
        return false;
    }
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

std::expected<std::optional<std::string>, StoreError> read_cache(const std::filesystem::path& cache_dir,
                                                                 std::string_view name) {
    VANTLE_TRY(file, cache_file(cache_dir, name));
    Fd in{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) {
        // No file yet is an ordinary answer, nothing, and differs from an existing empty file,
        // which gives an empty string.
        if (errno == ENOENT) {
            return std::optional<std::string>();
        }
        return std::unexpected(system_error(errno));
    }
    std::string content;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in.fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::unexpected(system_error(errno));
        }
        if (n == 0) {
            break;
        }
        content.append(buf, static_cast<std::size_t>(n));
    }
    // The explicit length makes a NUL byte inside the content fail as well.
    if (!g_utf8_validate(content.data(), static_cast<gssize>(content.size()), nullptr)) {
        return std::unexpected(StoreError::invalid("stream did not contain valid UTF-8"));
    }
    return std::optional<std::string>(std::move(content));
}

std::expected<void, StoreError> write_cache(const std::filesystem::path& cache_dir, std::string_view name,
                                            std::string_view data) {
    VANTLE_TRY(file, cache_file(cache_dir, name));
    // Writing empty data removes the entry, so the next read finds nothing. The removal's error
    // code is not looked at, and an entry that never existed is fine too.
    if (data.empty()) {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
        return {};
    }
    std::filesystem::path tmp = cache_dir / (std::string(name) + ".json.tmp");
    {
        // Truncating discards what an interrupted write left behind. The inner block closes the
        // file before the rename.
        Fd out{::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
        if (out.fd < 0) {
            return std::unexpected(system_error(errno));
        }
        VANTLE_TRY_VOID(write_all(out.fd, data));
        // The content must be on disk before the rename makes it the cache, or a crash could leave an
        // empty or torn file under the real name.
        if (::fsync(out.fd) != 0) {
            return std::unexpected(system_error(errno));
        }
    }
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        return std::unexpected(system_error(errno));
    }
    // Make the rename itself durable.
    Fd dir{::open(cache_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    // The new content is already in place here, so failing to open or sync the folder does not
    // fail the write.
    if (dir.fd >= 0) {
        ::fsync(dir.fd);
    }
    return {};
}

} // namespace vantle::core
