#pragma once

// Our thin database layer over two back ends, SQLite (the embedded default) and PostgreSQL 15.
// SQL is written once with $1, $2… placeholders: PostgreSQL takes them natively and SQLite binds them as
// named parameters, so one text serves both wherever the dialects agree; Sql takes a text per dialect where
// they differ. Every call here blocks: handlers reach a connection only through Database::run(), which
// borrows one on the database's own thread pool and resumes the handler on its I/O executor.

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vantle::server {

enum class Dialect { Sqlite, Postgres };

struct Blob {
    std::vector<std::uint8_t> bytes;
    bool operator==(const Blob&) const = default;
};

// Booleans travel as int64 0/1 (PostgreSQL's boolean columns read back as int64 too).
using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;

// One statement's text: the same for both dialects, or one for each. It only views the text (string
// literals, mostly), so build it where the statement runs, not to keep.
class Sql {
public:
    Sql(const char* both) : m_sqlite(both), m_postgres(both) {}      // NOLINT(google-explicit-constructor)
    Sql(std::string_view both) : m_sqlite(both), m_postgres(both) {} // NOLINT(google-explicit-constructor)
    Sql(std::string_view sqlite, std::string_view postgres) : m_sqlite(sqlite), m_postgres(postgres) {}
    std::string_view text(Dialect d) const { return d == Dialect::Sqlite ? m_sqlite : m_postgres; }

private:
    std::string_view m_sqlite;
    std::string_view m_postgres;
};

enum class DbErrorKind { Unique, ForeignKey, Busy, Connection, Other };

class DatabaseError : public std::runtime_error {
public:
    DatabaseError(DbErrorKind kind, const std::string& message) : std::runtime_error(message), m_kind(kind) {}
    DbErrorKind kind() const { return m_kind; }

private:
    DbErrorKind m_kind;
};

// One result row, read by column index or name. The typed readers throw DatabaseError on a type mismatch
// (a programming error, which the router answers with 500).
class Row {
public:
    Row(std::shared_ptr<const std::vector<std::string>> columns, std::vector<Value> values)
        : m_columns(std::move(columns)), m_values(std::move(values)) {}

    std::size_t size() const { return m_values.size(); }
    const Value& operator[](std::size_t i) const { return m_values.at(i); }
    const Value& at(std::string_view column) const;
    bool is_null(std::size_t i) const { return std::holds_alternative<std::nullptr_t>(m_values.at(i)); }
    std::int64_t int64(std::size_t i) const;
    double real(std::size_t i) const; // an integer column reads as its double too
    const std::string& text(std::size_t i) const;
    const Blob& blob(std::size_t i) const;
    std::optional<std::int64_t> opt_int64(std::size_t i) const;
    std::optional<std::string> opt_text(std::size_t i) const;

private:
    std::shared_ptr<const std::vector<std::string>> m_columns;
    std::vector<Value> m_values;
};

struct Result {
    std::vector<Row> rows;
    std::int64_t affected = 0; // rows changed by INSERT/UPDATE/DELETE
};

class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    virtual ~Connection() = default;

    virtual Dialect dialect() const = 0;

    // One statement with bound parameters ($1 is params[0]).
    virtual Result query(const Sql& sql, std::span<const Value> params) = 0;
    Result query(const Sql& sql, std::initializer_list<Value> params = {}) {
        return query(sql, std::span<const Value>(params.begin(), params.size()));
    }
    std::optional<Row> query_one(const Sql& sql, std::initializer_list<Value> params = {});
    std::int64_t exec(const Sql& sql, std::initializer_list<Value> params = {}) {
        return query(sql, params).affected;
    }

    // Several statements without parameters (migrations).
    virtual void exec_script(std::string_view script) = 0;

    // Runs f inside a transaction: committed when f returns, rolled back when it throws. SQLite takes the
    // write lock at the start (BEGIN IMMEDIATE) so two writers queue instead of failing on upgrade.
    template <typename F> auto with_transaction(F&& f) -> std::invoke_result_t<F&, Connection&> {
        begin();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F&, Connection&>>) {
                f(*this);
                commit();
            } else {
                auto result = f(*this);
                commit();
                return result;
            }
        } catch (...) {
            rollback_quietly();
            throw;
        }
    }

    // Sends a notification to every listener of the channel, in this process and (PostgreSQL) in every
    // process sharing the database. Inside a transaction it is delivered at commit and dropped on rollback.
    virtual void notify(std::string_view channel, std::string_view payload) = 0;

    virtual bool in_transaction() const = 0;

protected:
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;

private:
    void rollback_quietly() noexcept;
};

// A numbered schema step with its text in each dialect (several statements each).
struct Migration {
    int version;
    std::string_view sqlite;
    std::string_view postgres;
};

struct DatabaseOptions {
    std::size_t threads = 4; // blocking workers, one connection each
};

class Database {
public:
    using Listener = std::function<void(std::string_view payload)>;
    using ListenId = std::uint64_t;

    // "sqlite:PATH" (the folder must exist) or "postgresql://…" / "postgres://…". Throws DatabaseError.
    static std::unique_ptr<Database> open(const std::string& url, DatabaseOptions options = {});

    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    virtual ~Database();

    virtual Dialect dialect() const = 0;

    // Runs f(Connection&) on the database's thread pool and resumes the caller on its own executor with
    // f's result (or its exception).
    template <typename F> auto run(F f) -> boost::asio::awaitable<std::invoke_result_t<F&, Connection&>> {
        using R = std::invoke_result_t<F&, Connection&>;
        if constexpr (std::is_void_v<R>) {
            co_await boost::asio::co_spawn(
                m_workers.get_executor(),
                [this, &f]() -> boost::asio::awaitable<void> {
                    auto lease = acquire();
                    f(*lease);
                    co_return;
                },
                boost::asio::use_awaitable);
        } else {
            // co_spawn wants a default-constructible result; optional gives one for any R.
            auto result = co_await boost::asio::co_spawn(
                m_workers.get_executor(),
                [this, &f]() -> boost::asio::awaitable<std::optional<R>> {
                    auto lease = acquire();
                    co_return std::optional<R>(f(*lease));
                },
                boost::asio::use_awaitable);
            if (!result) {
                throw std::logic_error("database work ended without a result");
            }
            co_return std::move(*result);
        }
    }

    // The same on the calling thread (start-up, tools, tests).
    template <typename F> auto run_sync(F&& f) -> std::invoke_result_t<F&, Connection&> {
        auto lease = acquire();
        return f(*lease);
    }

    // Calls listener with each payload notified on the channel, from a database thread: keep it short and
    // post the work to your own executor. Channel names are [a-z0-9_]{1,63}.
    virtual ListenId listen(const std::string& channel, Listener listener) = 0;
    virtual void unlisten(ListenId id) = 0;

    void notify(std::string_view channel, std::string_view payload);

    // Applies the steps above the recorded schema_version, each in its own transaction; safe to run from
    // several processes at once and again on every start.
    void migrate(std::span<const Migration> steps);

    // Stops the listener and waits for running work; the destructor does it too.
    virtual void close();

protected:
    explicit Database(DatabaseOptions options);
    virtual std::unique_ptr<Connection> connect() = 0;
    // Opens the pool's connections; called by the back end's constructor once it can connect.
    void fill_pool();

private:
    class Lease {
    public:
        Lease(Database& db, std::unique_ptr<Connection> c) : m_db(&db), m_conn(std::move(c)) {}
        Lease(Lease&& o) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();
        Connection& operator*() const { return *m_conn; }
        Connection* operator->() const { return m_conn.get(); }

    private:
        Database* m_db;
        std::unique_ptr<Connection> m_conn;
    };

    Lease acquire();
    void release(std::unique_ptr<Connection> c);

    DatabaseOptions m_options;
    boost::asio::thread_pool m_workers;
    std::mutex m_mutex;
    std::condition_variable m_idle_changed;
    std::vector<std::unique_ptr<Connection>> m_idle;
};

bool valid_channel_name(std::string_view channel);

} // namespace vantle::server
