#pragma once

// What the server tests share: a temporary folder, a fresh PostgreSQL database, the real vantle-server
// process on loopback, and a small HTTP client.

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantle::server::testing {

class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

enum class Backend { Sqlite, Postgres };
std::string backend_name(Backend b);

// VANTLE_TEST_PG_URL (set by scripts/test.sh), or nothing when the PostgreSQL runs are to be skipped.
std::optional<std::string> postgres_url();

// A database of its own on the test PostgreSQL, dropped when this goes away (tests run in parallel).
class FreshPostgres {
public:
    FreshPostgres();
    FreshPostgres(const FreshPostgres&) = delete;
    FreshPostgres& operator=(const FreshPostgres&) = delete;
    ~FreshPostgres();
    const std::string& url() const { return m_url; }

private:
    std::string m_admin_url;
    std::string m_name;
    std::string m_url;
};

struct HttpResponse {
    int status = 0;
    std::map<std::string, std::string> headers; // names lower-cased
    std::string body;

    nlohmann::json json() const { return nlohmann::json::parse(body); }
    std::string header(const std::string& lower_name) const {
        auto it = headers.find(lower_name);
        return it == headers.end() ? std::string() : it->second;
    }
};

using HeaderList = std::vector<std::pair<std::string, std::string>>;

HttpResponse http_request(std::uint16_t port, const std::string& method, const std::string& target,
                          const std::string& body = {}, const HeaderList& headers = {});

// Writes raw bytes on a new connection and reads until the server closes it (or the time passes).
std::string raw_exchange(std::uint16_t port, const std::string& request, int timeout_ms = 10000);

// A connection the test drives by hand: send part of a request, wait, send the rest.
class RawConnection {
public:
    explicit RawConnection(std::uint16_t port);
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;
    ~RawConnection();
    void send(const std::string& bytes);
    // Everything until the server closes, or what arrived by the time limit.
    std::string read_all(int timeout_ms = 10000);
    // Reads until the text appears (or the time passes); answers all that was read.
    std::string read_until(const std::string& needle, int timeout_ms = 10000);
    bool closed_by_peer(int timeout_ms = 5000);

private:
    int m_fd = -1;
};

// The real vantle-server on 127.0.0.1 with port 0, its data and mail outbox in a temporary folder.
class ServerProcess {
public:
    explicit ServerProcess(Backend backend, std::vector<std::string> extra_args = {});
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    ~ServerProcess();

    std::uint16_t port() const { return m_port; }
    pid_t pid() const { return m_pid; }
    // Sends SIGTERM and waits; answers the exit status (-1 when it did not exit normally in time).
    int stop();
    // Waits for an exit the test already asked for (a second SIGTERM could land after the drain, when the
    // signal's default action is back).
    int wait_exit();
    bool running();
    std::string log() const; // everything the server wrote on stderr
    const std::filesystem::path& data_dir() const { return m_dir.path(); }
    // The --db value the server was started with, for tests that look at or age its rows.
    const std::string& database_url() const { return m_database_url; }
    // Where --mail-outbox points.
    std::filesystem::path outbox_dir() const { return m_dir.path() / "outbox"; }

private:
    TempDir m_dir;
    std::optional<FreshPostgres> m_pg;
    std::string m_database_url;
    pid_t m_pid = -1;
    std::uint16_t m_port = 0;
};

} // namespace vantle::server::testing
