/*
 * Reads typed values out of result rows, lends pooled connections to callers and brings the schema
 * up to date. Once a back end has called fill_pool(), work borrows a connection through acquire()
 * and hands it back when its Lease is destroyed. The idle list is shared between threads under
 * m_mutex, and m_idle_changed wakes those waiting for a connection. notify() and migrate() go
 * through run_sync(), so they block the calling thread.
 */
#include "database.hpp"

#include "database_backends.hpp"

#include <algorithm>
#include <ctime>

namespace vantle::server {
namespace {

[[noreturn]] void wrong_type(std::size_t column, std::string_view wanted) {
    throw DatabaseError(DbErrorKind::Other,
                        "column " + std::to_string(column) + " is not " + std::string(wanted));
}

constexpr std::string_view kSchemaTable =
    "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, applied_at TEXT NOT NULL)";

// One key for every vantle-server process: migrations run one process at a time.
constexpr std::string_view kMigrationLock = "SELECT pg_advisory_xact_lock(7275843)";

// Call it inside a transaction: PostgreSQL frees this lock at commit or rollback, so outside one
// it would be gone once the statement ended. SQLite needs nothing here, as its transactions start
// by taking the write lock.
void lock_for_migration(Connection& c) {
    if (c.dialect() == Dialect::Postgres) {
        c.query(Sql(kMigrationLock));
    }
}

std::string now_text() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

} // namespace

const Value& Row::at(std::string_view column) const {
    for (std::size_t i = 0; i < m_columns->size(); ++i) {
        if ((*m_columns)[i] == column) {
            return m_values.at(i);
        }
    }
    throw DatabaseError(DbErrorKind::Other, "no column named " + std::string(column));
}

// NULL counts as a mismatch too, so nullable columns need opt_int64(). An index past the end
// throws std::out_of_range from at(), not DatabaseError.
std::int64_t Row::int64(std::size_t i) const {
    if (const auto* v = std::get_if<std::int64_t>(&m_values.at(i))) {
        return *v;
    }
    wrong_type(i, "an integer");
}

double Row::real(std::size_t i) const {
    if (const auto* v = std::get_if<double>(&m_values.at(i))) {
        return *v;
    }
    if (const auto* v = std::get_if<std::int64_t>(&m_values.at(i))) {
        return static_cast<double>(*v);
    }
    wrong_type(i, "a number");
}

// The reference points into this row, so copy the text if it must outlive the row.
const std::string& Row::text(std::size_t i) const {
    if (const auto* v = std::get_if<std::string>(&m_values.at(i))) {
        return *v;
    }
    wrong_type(i, "text");
}

const Blob& Row::blob(std::size_t i) const {
    if (const auto* v = std::get_if<Blob>(&m_values.at(i))) {
        return *v;
    }
    wrong_type(i, "a blob");
}

// Only NULL gives nullopt; a value of another type still throws.
std::optional<std::int64_t> Row::opt_int64(std::size_t i) const {
    if (is_null(i)) {
        return std::nullopt;
    }
    return int64(i);
}

std::optional<std::string> Row::opt_text(std::size_t i) const {
    if (is_null(i)) {
        return std::nullopt;
    }
    return text(i);
}

// The whole result is fetched and rows after the first are dropped, so the statement itself should
// limit what it returns.
std::optional<Row> Connection::query_one(const Sql& sql, std::initializer_list<Value> params) {
    auto result = query(sql, params);
    if (result.rows.empty()) {
        return std::nullopt;
    }
    return std::move(result.rows.front());
}

void Connection::rollback_quietly() noexcept {
    // The first failure is the one worth reporting; a broken connection rolls back by itself.
    try {
        rollback();
    } catch (...) { // NOLINT(bugprone-empty-catch): the caller rethrows the failure that started this
    }
}

bool valid_channel_name(std::string_view channel) {
    if (channel.empty() || channel.size() > 63) {
        return false;
    }
    for (const char c : channel) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) {
            return false;
        }
    }
    return true;
}

std::unique_ptr<Database> Database::open(const std::string& url, DatabaseOptions options) {
    if (url.starts_with("sqlite:")) {
        // Drops the 7 characters of the prefix: "sqlite:data.db" opens "data.db". PostgreSQL gets
        // its address whole.
        return open_sqlite_database(url.substr(7), options);
    }
    if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
        return open_postgres_database(url, options);
    }
    throw DatabaseError(DbErrorKind::Other, "the database address must start with sqlite: or postgresql://");
}

// Connections can't be opened here, because connect() belongs to the derived class, which isn't
// built yet. Zero threads becomes one, as in fill_pool(), so workers and connections match in
// number.
Database::Database(DatabaseOptions options)
    : m_options(options), m_workers(options.threads > 0 ? options.threads : 1) {}

Database::~Database() {
    // Must finish before the members go: running work still returns its connection to m_idle under
    // m_mutex.
    m_workers.join();
}

void Database::close() {
    m_workers.join();
}

void Database::fill_pool() {
    const auto n = m_options.threads > 0 ? m_options.threads : 1;
    // Connections are opened into a local list without the lock, so if one fails the idle list
    // stays untouched.
    std::vector<std::unique_ptr<Connection>> made;
    made.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        made.push_back(connect());
    }
    const std::lock_guard lock(m_mutex);
    for (auto& c : made) {
        m_idle.push_back(std::move(c));
    }
    m_idle_changed.notify_all();
}

Database::Lease Database::acquire() {
    std::unique_lock lock(m_mutex);
    // Waits without a time limit. Code holding a lease must not ask for another: with one
    // connection it would wait for itself forever.
    m_idle_changed.wait(lock, [this] { return !m_idle.empty(); });
    auto c = std::move(m_idle.back());
    m_idle.pop_back();
    return {*this, std::move(c)};
}

void Database::release(std::unique_ptr<Connection> c) {
    const std::lock_guard lock(m_mutex);
    m_idle.push_back(std::move(c));
    m_idle_changed.notify_one();
}

Database::Lease::~Lease() {
    // A moved-from lease holds null, so a connection is returned only once.
    if (m_conn) {
        m_db->release(std::move(m_conn));
    }
}

void Database::notify(std::string_view channel, std::string_view payload) {
    run_sync([&](Connection& c) { c.notify(channel, payload); });
}

void Database::migrate(std::span<const Migration> steps) {
    run_sync([&](Connection& c) {
        c.with_transaction([&](Connection& tx) {
            lock_for_migration(tx);
            tx.exec_script(kSchemaTable);
        });
        int known = 0;
        for (const auto& step : steps) {
            known = std::max(known, step.version);
        }
        const auto current = c.query_one("SELECT COALESCE(MAX(version), 0) FROM schema_version");
        // Checked before any step runs: with steps up to 4, a recorded 5 throws, while 4 or an
        // empty table (0) goes on.
        if (current && current->int64(0) > known) {
            throw DatabaseError(DbErrorKind::Other,
                                "the database's schema (version " + std::to_string(current->int64(0)) +
                                    ") is newer than this server knows (" + std::to_string(known) + ")");
        }
        // Steps run in the order given, and each is looked up by its own version, not compared
        // with the highest recorded one.
        for (const auto& step : steps) {
            c.with_transaction([&](Connection& tx) {
                lock_for_migration(tx);
                // Checked under the lock: another process may have applied it while we waited.
                if (tx.query_one("SELECT 1 FROM schema_version WHERE version = $1",
                                 {std::int64_t{step.version}})) {
                    // Leaves only the lambda: this transaction commits, freeing the lock, and the
                    // loop moves to the next step.
                    return;
                }
                tx.exec_script(dialect() == Dialect::Sqlite ? step.sqlite : step.postgres);
                // Recorded in the same transaction as the script, so a failure undoes both and the
                // next start tries the step again.
                tx.exec("INSERT INTO schema_version (version, applied_at) VALUES ($1, $2)",
                        {std::int64_t{step.version}, now_text()});
            });
        }
    });
}

} // namespace vantle::server
