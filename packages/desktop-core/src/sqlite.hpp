#pragma once

// Thin RAII over the SQLite C API: statements are prepared, parameters bound, never built from text.

#include "try.hpp"
#include "vantle/core/store_error.hpp"

#include <sqlite3.h>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vantle::core::sql {

inline StoreError db_error(sqlite3* db) {
    return StoreError::database(sqlite3_errmsg(db));
}

class Statement;
std::expected<Statement, StoreError> prepare(sqlite3* db, std::string_view text);
std::expected<Statement, StoreError> prepare_cached(sqlite3* db, const char* text);

// A prepared statement; only prepare() makes one, so holding one means it compiled.
class Statement {
public:
    ~Statement() {
        if (m_in_use) {
            // A kept statement goes back to its connection's cache, ready and unbound.
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
            *m_in_use = false;
        } else {
            sqlite3_finalize(m_stmt);
        }
    }
    Statement(Statement&& other) noexcept
        : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr)),
          m_in_use(std::exchange(other.m_in_use, nullptr)) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement& operator=(Statement&&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }

    void bind(int i, std::string_view v) {
        sqlite3_bind_text(m_stmt, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    }
    void bind(int i, const std::string& v) { bind(i, std::string_view(v)); }
    void bind(int i, const std::optional<std::string>& v) {
        if (v) {
            bind(i, std::string_view(*v));
        } else {
            sqlite3_bind_null(m_stmt, i);
        }
    }
    void bind(int i, std::int64_t v) { sqlite3_bind_int64(m_stmt, i, v); }
    void bind(int i, int v) { sqlite3_bind_int(m_stmt, i, v); }
    void bind(int i, double v) { sqlite3_bind_double(m_stmt, i, v); }
    void bind(int i, bool v) { sqlite3_bind_int(m_stmt, i, v ? 1 : 0); }
    void bind(int i, const char* v) { bind(i, std::string_view(v)); }

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(m_stmt); }

    // Runs a statement that returns no rows to its end.
    std::expected<void, StoreError> run() {
        if (step() != SQLITE_DONE) {
            return std::unexpected(db_error(m_db));
        }
        return {};
    }

    // Steps once: true on a row, false past the last one.
    std::expected<bool, StoreError> next() {
        int rc = step();
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc == SQLITE_DONE) {
            return false;
        }
        return std::unexpected(db_error(m_db));
    }

    // Steps to the row a query always answers (an aggregate, a pragma); no row is an error too.
    std::expected<void, StoreError> expect_row() {
        if (step() != SQLITE_ROW) {
            return std::unexpected(db_error(m_db));
        }
        return {};
    }

    // Calls on_row() for every row, then checks that the query ended cleanly.
    template <typename F> std::expected<void, StoreError> each(F&& on_row) {
        int rc;
        while ((rc = step()) == SQLITE_ROW) {
            on_row();
        }
        if (rc != SQLITE_DONE) {
            return std::unexpected(db_error(m_db));
        }
        return {};
    }

    std::string text(int col) const {
        auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, col)))
                 : std::string();
    }
    std::optional<std::string> opt_text(int col) const {
        if (sqlite3_column_type(m_stmt, col) == SQLITE_NULL) {
            return std::nullopt;
        }
        return text(col);
    }
    std::int64_t int64(int col) const { return sqlite3_column_int64(m_stmt, col); }
    double real(int col) const { return sqlite3_column_double(m_stmt, col); }
    int type(int col) const { return sqlite3_column_type(m_stmt, col); }

    // Index of a result column by name, or -1.
    int column(std::string_view name) const {
        int n = sqlite3_column_count(m_stmt);
        for (int i = 0; i < n; ++i) {
            if (name == sqlite3_column_name(m_stmt, i)) {
                return i;
            }
        }
        return -1;
    }

private:
    friend std::expected<Statement, StoreError> prepare(sqlite3* db, std::string_view text);
    friend std::expected<Statement, StoreError> prepare_cached(sqlite3* db, const char* text);
    Statement(sqlite3* db, sqlite3_stmt* stmt, bool* in_use = nullptr)
        : m_db(db), m_stmt(stmt), m_in_use(in_use) {}

    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    bool* m_in_use; // the cache's flag of a kept statement; null for one this object owns
};

inline std::expected<Statement, StoreError> prepare(sqlite3* db, std::string_view text) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, text.data(), static_cast<int>(text.size()), &stmt, nullptr);
    // Owned from here on, so a statement that failed half-way is finalized too.
    Statement st(db, stmt);
    if (rc != SQLITE_OK) {
        return std::unexpected(db_error(db));
    }
    return st;
}

// The statements every command of a kind runs are kept prepared per connection, keyed by their text's
// address (`text` must be a literal): parsing and planning them again cost more than running them. One
// already in use is not handed out twice; that caller gets a statement of its own.
std::expected<Statement, StoreError> prepare_cached(sqlite3* db, const char* text);
// Finalizes the connection's kept statements; the store calls it before closing the connection.
void drop_cached(sqlite3* db);

// Runs a statement that returns no rows.
inline std::expected<void, StoreError> exec(sqlite3* db, std::string_view text) {
    std::string owned(text);
    char* err = nullptr;
    if (sqlite3_exec(db, owned.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        return std::unexpected(StoreError::database(std::move(msg)));
    }
    return {};
}

class Transaction;
std::expected<Transaction, StoreError> begin(sqlite3* db);

// A transaction that rolls back unless committed, so a failed multi-statement write leaves nothing behind.
class Transaction {
public:
    Transaction(Transaction&& other) noexcept : m_db(std::exchange(other.m_db, nullptr)) {}
    ~Transaction() {
        if (m_db) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction& operator=(Transaction&&) = delete;

    std::expected<void, StoreError> commit() {
        auto r = exec(m_db, "COMMIT");
        if (r) {
            m_db = nullptr;
        }
        return r;
    }

private:
    friend std::expected<Transaction, StoreError> begin(sqlite3* db);
    explicit Transaction(sqlite3* db) : m_db(db) {}

    sqlite3* m_db; // null once committed or moved from: nothing left to roll back
};

inline std::expected<Transaction, StoreError> begin(sqlite3* db) {
    VANTLE_TRY_VOID(exec(db, "BEGIN IMMEDIATE"));
    return Transaction(db);
}

} // namespace vantle::core::sql
