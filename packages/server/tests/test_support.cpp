/*
 * Runs the real server as a child process and talks to it over loopback. ServerProcess picks a
 * database, forks and executes the binary, and learns the port from the first line on its standard
 * output. Tests pass that port to http_request for whole requests, or to RawConnection when they
 * need control over the bytes and their timing. The process id is the state that stop, wait_exit,
 * running and the destructor share: it is positive while there is a child to wait for and -1 once
 * wait_exit has collected it.
 */
#include "test_support.hpp"

#include "database.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vantle::server::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vantle-server-test.XXXXXX").string();
    // mkdtemp writes the unique name over the X characters in place, so it needs the string's own
    // buffer, and it creates the folder in the same step.
    if (mkdtemp(tmpl.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    std::filesystem::remove_all(m_path, ec);
}

std::string backend_name(Backend b) {
    return b == Backend::Sqlite ? "Sqlite" : "Postgres";
}

std::optional<std::string> postgres_url() {
    const char* url = std::getenv("VANTLE_TEST_PG_URL");
    // A variable that is set but empty counts as unset.
    if (url == nullptr || *url == '\0') {
        return std::nullopt;
    }
    return std::string(url);
}

namespace {

// The same URL with another database name (the path after host[:port]).
std::string with_database(const std::string& url, const std::string& name) {
    const auto scheme_end = url.find("://");
    const auto slash = url.find('/', scheme_end + 3);
    const auto query = url.find('?', slash == std::string::npos ? 0 : slash);
    std::string out = slash == std::string::npos ? url.substr(0, query) : url.substr(0, slash);
    out += "/" + name;
    if (query != std::string::npos) {
        out += url.substr(query);
    }
    return out;
}

void admin_exec(const std::string& admin_url, const std::string& sql) {
    // Connects to the database in the admin URL, not to the one being created or dropped, because
    // PostgreSQL refuses to drop the database a session is connected to.
    auto db = Database::open(admin_url, {.threads = 1});
    db->run_sync([&](Connection& c) { c.exec_script(sql); });
}

} // namespace

FreshPostgres::FreshPostgres() {
    static std::atomic<int> counter = 0;
    m_admin_url = postgres_url().value_or("");
    std::random_device rd;
    // The process id separates test processes running at the same time, the counter separates
    // databases within one process, and the random part guards against a leftover from an earlier
    // process with the same id. The result, such as vt_4711_0_52813, needs no quoting in SQL.
    m_name = "vt_" + std::to_string(getpid()) + "_" + std::to_string(counter++) + "_" +
             std::to_string(rd() % 100000);
    admin_exec(m_admin_url, "CREATE DATABASE " + m_name);
    m_url = with_database(m_admin_url, m_name);
}

FreshPostgres::~FreshPostgres() {
    try {
        // FORCE ends sessions that are still connected; without it one open connection would make
        // the drop fail.
        admin_exec(m_admin_url, "DROP DATABASE IF EXISTS " + m_name + " WITH (FORCE)");
    } catch (...) {
        // The cluster is thrown away after the run; a leftover database harms nothing.
    }
}

HttpResponse http_request(std::uint16_t port, const std::string& method, const std::string& target,
                          const std::string& body, const HeaderList& headers) {
    asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    stream.expires_after(std::chrono::seconds(30));
    stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> req{http::string_to_verb(method), target, 11};
    req.set(http::field::host, "127.0.0.1");
    for (const auto& [name, value] : headers) {
        // set replaces an earlier value, so a caller's Host overrides the default and the last of
        // two equal names wins.
        req.set(name, value);
    }
    req.body() = body;
    // Derives Content-Length from the body, so it has to come after the body is assigned.
    req.prepare_payload();
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // Raises Beast's default limit for responses to 64 MiB, so that a large answer does not end in
    // a parser error.
    parser.body_limit(64 << 20);
    // A connection refused or cut before the full answer throws; the crash test relies on this to
    // tell which writes were acknowledged.
    http::read(stream, buffer, parser);
    const auto& res = parser.get();
    HttpResponse out;
    out.status = static_cast<int>(res.result_int());
    for (const auto& f : res) {
        std::string name(f.name_string());
        for (auto& c : name) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // Lower-case keys are what HttpResponse::header expects. When a header is repeated, the
        // last value stays.
        out.headers[name] = std::string(f.value());
    }
    out.body = res.body();
    beast::error_code ec;
    // The server may have closed already, so an error here is ignored.
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    return out;
}

RawConnection::RawConnection(std::uint16_t port) {
    // Close-on-exec keeps a server started later from inheriting this socket, which would hold the
    // connection open after the test closed it.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The destructor does not run when a constructor throws, so the failure path closes the socket
    // itself.
    if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(m_fd);
        throw std::runtime_error("connect failed");
    }
}

RawConnection::~RawConnection() {
    ::close(m_fd);
}

void RawConnection::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // One call may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns writing to
        // a closed connection into an error return, where SIGPIPE would end the test program.
        const auto n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return; // the server closed early; what it answered is still readable
        }
        sent += static_cast<std::size_t>(n);
    }
}

std::string RawConnection::read_until(const std::string& needle, int timeout_ms) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    // An empty needle would match at once, so it stands for reading until the peer closes. The
    // search covers all text so far, which finds a needle split over two reads.
    while (needle.empty() || out.find(needle) == std::string::npos) {
        // Each wait gets only the time left, so data trickling in cannot stretch the total beyond
        // the limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
            break;
        }
        char buf[4096];
        const auto n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0) {
            break;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

std::string RawConnection::read_all(int timeout_ms) {
    return read_until({}, timeout_ms);
}

bool RawConnection::closed_by_peer(int timeout_ms) {
    pollfd p{m_fd, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) {
        return false;
    }
    char buf[256];
    // recv gives 0 for an orderly close and a negative value for a reset. Unread data counts as
    // still open, and MSG_PEEK leaves it for a later read.
    return ::recv(m_fd, buf, sizeof buf, MSG_PEEK) <= 0;
}

std::string raw_exchange(std::uint16_t port, const std::string& request, int timeout_ms) {
    RawConnection c(port);
    c.send(request);
    return c.read_all(timeout_ms);
}

ServerProcess::ServerProcess(Backend backend, std::vector<std::string> extra_args) {
    std::vector<std::string> args = {VANTLE_SERVER_PATH, "--listen", "127.0.0.1:0", "--mail-outbox",
                                     (m_dir.path() / "outbox").string()};
    if (backend == Backend::Postgres) {
        m_pg.emplace();
        m_database_url = m_pg->url();
    } else {
        m_database_url = "sqlite:" + (m_dir.path() / "data" / "server.db").string();
    }
    args.insert(args.end(), {"--db", m_database_url});
    args.insert(args.end(), extra_args.begin(), extra_args.end());

    int out[2];
    // Close-on-exec drops both original ends when the server starts; the copy dup2 makes on
    // standard output does not carry the flag and stays open.
    if (pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    const auto err_path = (m_dir.path() / "stderr.log").string();
    m_pid = fork();
    if (m_pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        // Standard error goes to a file, so log() can read it at any time and the server never
        // blocks on a full pipe.
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(err, STDERR_FILENO);
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit leaves without running the exit handlers or
        // flushing the buffers copied from the test program.
        _exit(127);
    }
    ::close(out[1]);
    // The first line names the port; under the sanitizers start-up takes a while.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The parent has closed its write end, so a server that dies early gives end of file here and
    // the loop ends without waiting out the 60 seconds.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 200) <= 0) {
            continue;
        }
        char buf[256];
        const auto n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) {
            break;
        }
        line.append(buf, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    const auto colon = line.rfind(':');
    if (!line.starts_with("listening on ") || colon == std::string::npos) {
        // The destructor will not run after the throw, so the child is ended and collected here.
        // That also completes the log which goes into the message, and the TLS tests look for the
        // reason there.
        stop();
        throw std::runtime_error("vantle-server did not start: " + line + "\n" + log());
    }
    m_port = static_cast<std::uint16_t>(std::stoi(line.substr(colon + 1)));
}

ServerProcess::~ServerProcess() {
    // This runs before the members are destroyed, so the process is gone before its database is
    // dropped and its folder removed.
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool ServerProcess::running() {
    if (m_pid <= 0) {
        return false;
    }
    return waitpid(m_pid, nullptr, WNOHANG) == 0;
}

int ServerProcess::stop() {
    if (m_pid <= 0) {
        return -1;
    }
    ::kill(m_pid, SIGTERM);
    return wait_exit();
}

int ServerProcess::wait_exit() {
    if (m_pid <= 0) {
        return -1;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            // Once collected, the id may be given to another process, so it is forgotten and no
            // later call can signal it.
            m_pid = -1;
            // Death by a signal answers -1, as a timeout does. After a timeout the id is kept, so
            // the destructor still kills the process.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

std::string ServerProcess::log() const {
    std::ifstream in(m_dir.path() / "stderr.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace vantle::server::testing
