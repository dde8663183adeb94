// The SQLite back end: one file in WAL mode with synchronous=FULL (a commit is on disk when it returns),
// foreign keys on, and a busy timeout so writers queue behind each other rather than fail.

#include "database_backends.hpp"

#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

namespace vantle::server {
namespace {

// How long a statement waits for another connection's lock before it gives up with SQLITE_BUSY,
// which kind_of reports as Busy.
constexpr int kBusyTimeoutMs = 10000;

// Listeners of one database file inside this process (SQLite has no LISTEN of its own).
class LocalChannels {
public:
    Database::ListenId add(const std::string& channel, Database::Listener listener) {
        const std::lock_guard lock(m_mutex);
        // Ids count up from 1. The map is ordered by id, so listeners of a channel are called in
        // the order they were added.
        const auto id = ++m_next;
        m_listeners.emplace(id, Entry{channel, std::make_shared<Database::Listener>(std::move(listener))});
        return id;
    }
    void remove(Database::ListenId id) {
        const std::lock_guard lock(m_mutex);
        m_listeners.erase(id);
    }
    void deliver(const std::string& channel, const std::string& payload) {
        // Called without the lock held, so a listener may listen or unlisten itself.
        std::vector<std::shared_ptr<Database::Listener>> targets;
        {
            const std::lock_guard lock(m_mutex);
            for (const auto& [id, entry] : m_listeners) {
                if (entry.channel == channel) {
                    // Copying the shared pointer keeps the function alive for the calls below even
                    // if remove erases its entry in the meantime. Such a listener can still get
                    // this one payload after its removal.
                    targets.push_back(entry.listener);
                }
            }
        }
        // Listeners run one after another on the notifying thread, so a slow one holds up the
        // connection that committed.
        for (const auto& t : targets) {
            (*t)(payload);
        }
    }

private:
    struct Entry {
        std::string channel;
        std::shared_ptr<Database::Listener> listener;
    };
    std::mutex m_mutex;
    Database::ListenId m_next = 0;
    std::map<Database::ListenId, Entry> m_listeners;
};

// Needs the extended code, because the primary code is the same for each kind of constraint. A
// constraint not named here, such as NOT NULL, ends up as Other.
DbErrorKind kind_of(int extended_code) {
    switch (extended_code) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return DbErrorKind::Unique;
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return DbErrorKind::ForeignKey;
    default:
        break;
    }
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY. So each variant of busy or locked counts as Busy.
    const int primary = extended_code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        return DbErrorKind::Busy;
    }
    return DbErrorKind::Other;
}

struct StatementCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

class SqliteConnection final : public Connection {
public:
    SqliteConnection(const std::string& path, std::shared_ptr<LocalChannels> channels)
        : m_channels(std::move(channels)) {
        // NOMUTEX turns off SQLite's own locking of the connection, so two threads must not use
        // one connection at the same time.
        const int rc = sqlite3_open_v2(
            path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            // A failed open usually still leaves a handle, which holds the message and has to be
            // closed. The text is copied before the close; without a handle only the code can be
            // described.
            std::string message = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
            sqlite3_close(m_db);
            m_db = nullptr;
            throw DatabaseError(DbErrorKind::Connection, "cannot open the SQLite database: " + message);
        }
        // Without this the error codes would lack the detail that kind_of uses to tell a unique
        // violation from a foreign key one.
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
        // WAL mode stays with the file, but synchronous and foreign_keys belong to the connection,
        // so each new connection has to set them again. The busy timeout is set first and so
        // already applies here.
        exec_script("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;
    ~SqliteConnection() override { sqlite3_close_v2(m_db); }

    Dialect dialect() const override { return Dialect::Sqlite; }
    using Connection::query;

    Result query(const Sql& sql, std::span<const Value> params) override {
        const auto text = sql.text(Dialect::Sqlite);
        sqlite3_stmt* raw = nullptr;
        // Compiles just the first statement of the text; a script of several has to go through
        // exec_script.
        if (sqlite3_prepare_v2(m_db, text.data(), static_cast<int>(text.size()), &raw, nullptr) !=
            SQLITE_OK) {
            fail();
        }
        Statement stmt(raw);
        // Values are bound without a copy (SQLITE_STATIC), so they must stay put until the
        // statement is finalized. That holds because stmt dies inside this call, while the
        // caller's params are still alive.
        bind(stmt.get(), params);

        Result result;
        const int columns = sqlite3_column_count(stmt.get());
        // One list of column names serves the rows of the result, instead of a list per row.
        auto names = std::make_shared<std::vector<std::string>>();
        for (int i = 0; i < columns; ++i) {
            const char* name = sqlite3_column_name(stmt.get(), i);
            names->emplace_back(name != nullptr ? name : "");
        }
        // A step gives one row, the end, or an error. An error halfway throws, and the rows read
        // so far are dropped with the result.
        for (;;) {
            const int rc = sqlite3_step(stmt.get());
            if (rc == SQLITE_DONE) {
                break;
            }
            if (rc != SQLITE_ROW) {
                fail();
            }
            std::vector<Value> values;
            values.reserve(static_cast<std::size_t>(columns));
            for (int i = 0; i < columns; ++i) {
                values.push_back(read(stmt.get(), i));
            }
            result.rows.emplace_back(names, std::move(values));
        }
        result.affected = sqlite3_changes64(m_db);
        return result;
    }

    void exec_script(std::string_view script) override {
        // sqlite3_exec wants a terminated string, which a string_view does not promise.
        const std::string text(script);
        if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
            fail();
        }
    }

    void notify(std::string_view channel, std::string_view payload) override {
        if (!valid_channel_name(channel)) {
            throw DatabaseError(DbErrorKind::Other, "invalid channel name");
        }
        // Inside a transaction the message waits for the commit, so listeners never hear of a
        // change that is rolled back or that they cannot read yet. Outside one it goes out at
        // once.
        if (m_in_transaction) {
            m_pending.emplace_back(channel, payload);
        } else {
            m_channels->deliver(std::string(channel), std::string(payload));
        }
    }

    bool in_transaction() const override { return m_in_transaction; }

protected:
    void begin() override {
        // IMMEDIATE takes the write lock at the start, where the busy timeout can wait for it. A
        // transaction that read first and asked for the lock later could be refused without
        // waiting, because its snapshot had become old.
        exec_script("BEGIN IMMEDIATE");
        m_in_transaction = true;
    }
    void commit() override {
        // If COMMIT throws, the flag and the pending messages stay as they are, and nothing is
        // delivered; rollback can then clear both.
        exec_script("COMMIT");
        m_in_transaction = false;
        // The queue is emptied and the flag is down before the first listener runs, so a listener
        // that notifies on this connection finds no open transaction and its message is not mixed
        // into this batch.
        auto pending = std::move(m_pending);
        m_pending.clear();
        for (const auto& [channel, payload] : pending) {
            m_channels->deliver(channel, payload);
        }
    }
    void rollback() override {
        m_in_transaction = false;
        m_pending.clear();
        // SQLite ends a transaction by itself after some errors, such as a full disk. Autocommit
        // is then on again, and a ROLLBACK would fail with no transaction to end.
        if (sqlite3_get_autocommit(m_db) == 0) {
            exec_script("ROLLBACK");
        }
    }

private:
    [[noreturn]] void fail() const {
        throw DatabaseError(kind_of(sqlite3_extended_errcode(m_db)), sqlite3_errmsg(m_db));
    }

    void bind(sqlite3_stmt* stmt, std::span<const Value> params) const {
        // Every parameter in the text must be $N with a value for N; values the text does not use are fine.
        const int count = sqlite3_bind_parameter_count(stmt);
        for (int i = 1; i <= count; ++i) {
            const char* name = sqlite3_bind_parameter_name(stmt, i);
            // The number after the dollar sign counts from 1, and 0 marks a name that is no $N. A
            // text that uses $3 with two values is refused here, where SQLite alone would quietly
            // read NULL.
            const std::size_t n = name != nullptr && name[0] == '$' ? std::strtoul(name + 1, nullptr, 10) : 0;
            if (n == 0 || n > params.size()) {
                throw DatabaseError(DbErrorKind::Other, "a statement parameter has no value");
            }
        }
        for (std::size_t i = 0; i < params.size(); ++i) {
            const std::string name = "$" + std::to_string(i + 1);
            // SQLite numbers $N parameters by first appearance, not by N: in `a = $2 AND b = $1`
            // the name $2 has index 1. Looking the index up by name puts each value in its place,
            // and a name used twice needs one bind.
            const int index = sqlite3_bind_parameter_index(stmt, name.c_str());
            if (index == 0) {
                continue;
            }
            int rc = SQLITE_OK;
            const auto& v = params[i];
            if (std::holds_alternative<std::nullptr_t>(v)) {
                rc = sqlite3_bind_null(stmt, index);
            } else if (const auto* n = std::get_if<std::int64_t>(&v)) {
                rc = sqlite3_bind_int64(stmt, index, *n);
            } else if (const auto* d = std::get_if<double>(&v)) {
                rc = sqlite3_bind_double(stmt, index, *d);
            } else if (const auto* s = std::get_if<std::string>(&v)) {
                rc = sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_STATIC, SQLITE_UTF8);
            } else if (const auto* b = std::get_if<Blob>(&v)) {
                // A zero-length blob stays a blob, not NULL (a null data pointer would bind NULL).
                static const std::uint8_t empty = 0;
                rc = sqlite3_bind_blob64(stmt, index, b->bytes.empty() ? &empty : b->bytes.data(),
                                         b->bytes.size(), SQLITE_STATIC);
            }
            if (rc != SQLITE_OK) {
                fail();
            }
        }
    }

    static Value read(sqlite3_stmt* stmt, int i) {
        switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            return static_cast<std::int64_t>(sqlite3_column_int64(stmt, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(stmt, i);
        case SQLITE_TEXT: {
            // The pointer is fetched before the length, the order SQLite asks for, since fetching
            // the text may convert it and change its byte count. Using the length keeps NUL bytes
            // inside the text.
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
            return std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
        }
        case SQLITE_BLOB: {
            const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
            const auto n = static_cast<std::size_t>(sqlite3_column_bytes(stmt, i));
            return Blob{std::vector<std::uint8_t>(p, p + n)};
        }
        default:
            // What remains is SQLITE_NULL.
            return nullptr;
        }
    }

    sqlite3* m_db = nullptr;
    std::shared_ptr<LocalChannels> m_channels;
    bool m_in_transaction = false;
    // Channel and payload of each message held back until commit, in the order of the notify
    // calls.
    std::vector<std::pair<std::string, std::string>> m_pending;
};

class SqliteDatabase final : public Database {
public:
    SqliteDatabase(std::string path, DatabaseOptions options) : Database(options), m_path(std::move(path)) {
        // The pool is filled here and not by the base constructor, because connect() is overridden
        // in this class and needs m_path and m_channels, which are set by now.
        fill_pool();
    }
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;
    // Closes while this class's members still exist; by the time the base destructor runs they are
    // gone.
    ~SqliteDatabase() override { Database::close(); }

    Dialect dialect() const override { return Dialect::Sqlite; }

    ListenId listen(const std::string& channel, Listener listener) override {
        if (!valid_channel_name(channel)) {
            throw DatabaseError(DbErrorKind::Other, "invalid channel name");
        }
        return m_channels->add(channel, std::move(listener));
    }
    void unlisten(ListenId id) override { m_channels->remove(id); }

protected:
    std::unique_ptr<Connection> connect() override {
        // The connections share one LocalChannels, so a commit on one reaches listeners registered
        // through the database. Another process on the same file hears nothing.
        return std::make_unique<SqliteConnection>(m_path, m_channels);
    }

private:
    std::string m_path;
    std::shared_ptr<LocalChannels> m_channels = std::make_shared<LocalChannels>();
};

} // namespace

std::unique_ptr<Database> open_sqlite_database(const std::string& path, DatabaseOptions options) {
    return std::make_unique<SqliteDatabase>(path, options);
}

} // namespace vantle::server
