// The PostgreSQL 15 back end through libpq: a small pool of connections for the workers, and one more,
// owned by a listener thread, for LISTEN/NOTIFY. Several server processes can share one database; a
// notification sent by any of them reaches the listeners of all.

#include "database_backends.hpp"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace vantle::server {
namespace {

// Type ids from pg_type (stable across versions).
constexpr Oid kBool = 16;
constexpr Oid kBytea = 17;
constexpr Oid kInt8 = 20;
constexpr Oid kInt2 = 21;
constexpr Oid kInt4 = 23;
constexpr Oid kOid = 26;
constexpr Oid kFloat4 = 700;
constexpr Oid kFloat8 = 701;
constexpr Oid kNumeric = 1700;

struct ResultCloser {
    void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, ResultCloser>;

PGconn* connect_or_throw(const std::string& url) {
    PGconn* conn = PQconnectdb(url.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        // libpq's message names the host and the reason, never the password.
        std::string message = conn != nullptr ? PQerrorMessage(conn) : "out of memory";
        PQfinish(conn);
        while (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
        throw DatabaseError(DbErrorKind::Connection, "cannot connect to PostgreSQL: " + message);
    }
    // Notices (IF NOT EXISTS skips and the like) are not ours to print.
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    return conn;
}

[[noreturn]] void fail(PGconn* conn, const PGresult* res) {
    std::string state;
    std::string message;
    if (res != nullptr) {
        const char* s = PQresultErrorField(res, PG_DIAG_SQLSTATE);
        const char* m = PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY);
        state = s != nullptr ? s : "";
        message = m != nullptr ? m : "";
    }
    if (message.empty()) {
        // Only the primary message: the detail line can quote the row's values.
        message = PQerrorMessage(conn);
        if (const auto nl = message.find('\n'); nl != std::string::npos) {
            message.resize(nl);
        }
    }
    DbErrorKind kind = DbErrorKind::Other;
    if (state == "23505") {
        kind = DbErrorKind::Unique;
    } else if (state == "23503") {
        kind = DbErrorKind::ForeignKey;
    } else if (state == "40001" || state == "40P01" || state == "55P03") {
        kind = DbErrorKind::Busy;
    } else if (state.starts_with("08") || PQstatus(conn) != CONNECTION_OK) {
        kind = DbErrorKind::Connection;
    }
    throw DatabaseError(kind, message);
}

Value read(const PGresult* res, int row, int col) {
    if (PQgetisnull(res, row, col) != 0) {
        return nullptr;
    }
    const char* text = PQgetvalue(res, row, col);
    const auto len = static_cast<std::size_t>(PQgetlength(res, row, col));
    switch (PQftype(res, col)) {
    case kBool:
        return std::int64_t{text[0] == 't' ? 1 : 0};
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: {
        std::int64_t v = 0;
        std::from_chars(text, text + len, v);
        return v;
    }
    case kFloat4:
    case kFloat8:
    case kNumeric: {
        double v = 0;
        std::from_chars(text, text + len, v);
        return v;
    }
    case kBytea: {
        std::size_t n = 0;
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
        if (bytes == nullptr) {
            throw DatabaseError(DbErrorKind::Other, "unreadable bytea value");
        }
        Blob b{std::vector<std::uint8_t>(bytes, bytes + n)};
        PQfreemem(bytes);
        return b;
    }
    default:
        return std::string(text, len);
    }
}

class PgConnection final : public Connection {
public:
    explicit PgConnection(const std::string& url) : m_conn(connect_or_throw(url)) {}
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;
    ~PgConnection() override { PQfinish(m_conn); }

    Dialect dialect() const override { return Dialect::Postgres; }
    using Connection::query;

    Result query(const Sql& sql, std::span<const Value> params) override {
        ensure_connected();
        const std::string text(sql.text(Dialect::Postgres));
        const auto n = params.size();
        std::vector<std::string> storage(n);
        std::vector<const char*> values(n, nullptr);
        std::vector<int> lengths(n, 0);
        std::vector<int> formats(n, 0);
        // Text and null go untyped so the server infers the column's type (timestamps, uuids…); numbers and
        // blobs say what they are.
        std::vector<Oid> types(n, 0);
        for (std::size_t i = 0; i < n; ++i) {
            const auto& v = params[i];
            if (const auto* k = std::get_if<std::int64_t>(&v)) {
                storage[i] = std::to_string(*k);
                types[i] = kInt8;
            } else if (const auto* d = std::get_if<double>(&v)) {
                char buf[64];
                const auto r = std::to_chars(buf, buf + sizeof buf, *d);
                storage[i].assign(buf, r.ptr);
                types[i] = kFloat8;
            } else if (const auto* s = std::get_if<std::string>(&v)) {
                values[i] = s->c_str();
                continue;
            } else if (const auto* b = std::get_if<Blob>(&v)) {
                values[i] = reinterpret_cast<const char*>(b->bytes.data());
                lengths[i] = static_cast<int>(b->bytes.size());
                formats[i] = 1;
                types[i] = kBytea;
                static const char empty = 0;
                if (b->bytes.empty()) {
                    values[i] = &empty;
                }
                continue;
            } else {
                continue; // null
            }
            values[i] = storage[i].c_str();
        }
        PgResult res(PQexecParams(m_conn, text.c_str(), static_cast<int>(n), types.data(), values.data(),
                                  lengths.data(), formats.data(), 0));
        const auto status = PQresultStatus(res.get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            fail(m_conn, res.get());
        }
        Result result;
        const int columns = PQnfields(res.get());
        auto names = std::make_shared<std::vector<std::string>>();
        for (int c = 0; c < columns; ++c) {
            names->emplace_back(PQfname(res.get(), c));
        }
        const int rows = PQntuples(res.get());
        result.rows.reserve(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            std::vector<Value> row;
            row.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                row.push_back(read(res.get(), r, c));
            }
            result.rows.emplace_back(names, std::move(row));
        }
        const char* affected = PQcmdTuples(res.get());
        if (affected != nullptr && *affected != '\0') {
            std::from_chars(affected, affected + std::strlen(affected), result.affected);
        }
        return result;
    }

    void exec_script(std::string_view script) override {
        ensure_connected();
        const std::string text(script);
        PgResult res(PQexec(m_conn, text.c_str()));
        const auto status = PQresultStatus(res.get());
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            fail(m_conn, res.get());
        }
    }

    void notify(std::string_view channel, std::string_view payload) override {
        if (!valid_channel_name(channel)) {
            throw DatabaseError(DbErrorKind::Other, "invalid channel name");
        }
        // Inside a transaction PostgreSQL itself holds the notification until commit.
        query("SELECT pg_notify($1, $2)", {std::string(channel), std::string(payload)});
    }

    bool in_transaction() const override { return PQtransactionStatus(m_conn) != PQTRANS_IDLE; }

protected:
    void begin() override { exec_script("BEGIN"); }
    void commit() override { exec_script("COMMIT"); }
    void rollback() override {
        if (PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_IDLE) {
            exec_script("ROLLBACK");
        }
    }

private:
    // A pooled connection the server dropped (restart, idle timeout) is opened again before use; one inside
    // a transaction is not, since the transaction is lost either way.
    void ensure_connected() {
        if (PQstatus(m_conn) != CONNECTION_OK && PQtransactionStatus(m_conn) != PQTRANS_INTRANS) {
            PQreset(m_conn);
            if (PQstatus(m_conn) != CONNECTION_OK) {
                fail(m_conn, nullptr);
            }
        }
    }

    PGconn* m_conn;
};

// The LISTEN connection and its thread. listen() returns once PostgreSQL has the LISTEN, so a notification
// sent after it is never missed.
class PgListener {
public:
    explicit PgListener(std::string url)
        : m_url(std::move(url)), m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
        if (m_wake < 0) {
            throw DatabaseError(DbErrorKind::Other, "eventfd failed");
        }
        m_conn = connect_or_throw(m_url);
        m_thread = std::thread([this] { loop(); });
    }
    PgListener(const PgListener&) = delete;
    PgListener& operator=(const PgListener&) = delete;
    ~PgListener() { stop(); }

    void stop() {
        if (m_thread.joinable()) {
            m_stop = true;
            poke();
            m_thread.join();
        }
        if (m_conn != nullptr) {
            PQfinish(m_conn);
            m_conn = nullptr;
        }
        if (m_wake >= 0) {
            ::close(m_wake);
            m_wake = -1;
        }
    }

    Database::ListenId add(const std::string& channel, Database::Listener listener) {
        std::unique_lock lock(m_mutex);
        const auto id = ++m_next;
        m_listeners.emplace(id, Entry{channel, std::make_shared<Database::Listener>(std::move(listener))});
        const auto wanted = ++m_requested;
        poke();
        m_applied_changed.wait(lock, [&] { return m_applied >= wanted || m_stop; });
        return id;
    }

    void remove(Database::ListenId id) {
        const std::lock_guard lock(m_mutex);
        m_listeners.erase(id);
        ++m_requested;
        poke();
    }

private:
    struct Entry {
        std::string channel;
        std::shared_ptr<Database::Listener> listener;
    };

    void poke() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto n = ::write(m_wake, &one, sizeof one);
    }

    // LISTEN to the channels someone wants, UNLISTEN the rest; on the listener thread only.
    void sync_channels() {
        std::set<std::string> wanted;
        std::uint64_t generation = 0;
        {
            const std::lock_guard lock(m_mutex);
            for (const auto& [id, e] : m_listeners) {
                wanted.insert(e.channel);
            }
            generation = m_requested;
        }
        for (const auto& channel : wanted) {
            if (!m_listening.contains(channel)) {
                run_command("LISTEN", channel);
            }
        }
        for (auto it = m_listening.begin(); it != m_listening.end();) {
            if (!wanted.contains(*it)) {
                run_command("UNLISTEN", *it);
            }
            ++it;
        }
        m_listening = std::move(wanted);
        {
            const std::lock_guard lock(m_mutex);
            m_applied = generation;
        }
        m_applied_changed.notify_all();
    }

    void run_command(const char* verb, const std::string& channel) {
        char* quoted = PQescapeIdentifier(m_conn, channel.c_str(), channel.size());
        if (quoted == nullptr) {
            return;
        }
        const std::string sql = std::string(verb) + " " + quoted;
        PQfreemem(quoted);
        PgResult res(PQexec(m_conn, sql.c_str()));
    }

    void deliver(const std::string& channel, const std::string& payload) {
        std::vector<std::shared_ptr<Database::Listener>> targets;
        {
            const std::lock_guard lock(m_mutex);
            for (const auto& [id, e] : m_listeners) {
                if (e.channel == channel) {
                    targets.push_back(e.listener);
                }
            }
        }
        for (const auto& t : targets) {
            (*t)(payload);
        }
    }

    void reconnect() {
        // Notifications sent while the connection was down are lost; listeners that care re-read their
        // state (a reconnecting event stream does).
        PQreset(m_conn);
        m_listening.clear();
        if (PQstatus(m_conn) == CONNECTION_OK) {
            sync_channels();
        }
    }

    void loop() {
        while (!m_stop) {
            if (PQstatus(m_conn) != CONNECTION_OK) {
                reconnect();
                if (PQstatus(m_conn) != CONNECTION_OK) {
                    ::poll(nullptr, 0, 1000);
                    continue;
                }
            }
            std::array<pollfd, 2> fds{{{PQsocket(m_conn), POLLIN, 0}, {m_wake, POLLIN, 0}}};
            if (::poll(fds.data(), fds.size(), -1) < 0) {
                continue;
            }
            if ((fds[1].revents & POLLIN) != 0) {
                std::uint64_t count = 0;
                [[maybe_unused]] auto n = ::read(m_wake, &count, sizeof count);
                if (m_stop) {
                    break;
                }
                sync_channels();
            }
            if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
                if (PQconsumeInput(m_conn) == 0) {
                    continue; // the connection broke; the top of the loop reconnects
                }
            }
            // A LISTEN's reply can carry notifications too, so they are read after either wake-up.
            while (PGnotify* n = PQnotifies(m_conn)) {
                const std::string channel = n->relname;
                const std::string payload = n->extra != nullptr ? n->extra : "";
                PQfreemem(n);
                deliver(channel, payload);
            }
        }
        const std::lock_guard lock(m_mutex);
        m_applied_changed.notify_all();
    }

    std::string m_url;
    int m_wake;
    PGconn* m_conn = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_applied_changed;
    Database::ListenId m_next = 0;
    std::uint64_t m_requested = 0;
    std::uint64_t m_applied = 0;
    std::map<Database::ListenId, Entry> m_listeners;
    std::set<std::string> m_listening; // listener thread only
};

class PgDatabase final : public Database {
public:
    PgDatabase(std::string url, DatabaseOptions options) : Database(options), m_url(std::move(url)) {
        fill_pool();
    }
    PgDatabase(const PgDatabase&) = delete;
    PgDatabase& operator=(const PgDatabase&) = delete;
    ~PgDatabase() override { PgDatabase::close(); }

    Dialect dialect() const override { return Dialect::Postgres; }

    ListenId listen(const std::string& channel, Listener listener) override {
        if (!valid_channel_name(channel)) {
            throw DatabaseError(DbErrorKind::Other, "invalid channel name");
        }
        std::call_once(m_listener_started, [this] { m_listener = std::make_unique<PgListener>(m_url); });
        return m_listener->add(channel, std::move(listener));
    }

    void unlisten(ListenId id) override {
        if (m_listener) {
            m_listener->remove(id);
        }
    }

    void close() override {
        Database::close();
        if (m_listener) {
            m_listener->stop();
        }
    }

protected:
    std::unique_ptr<Connection> connect() override { return std::make_unique<PgConnection>(m_url); }

private:
    std::string m_url;
    std::once_flag m_listener_started;
    std::unique_ptr<PgListener> m_listener;
};

} // namespace

std::unique_ptr<Database> open_postgres_database(const std::string& url, DatabaseOptions options) {
    return std::make_unique<PgDatabase>(url, options);
}

} // namespace vantle::server
