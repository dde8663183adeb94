#pragma once

#include "vantle/core/paths.hpp"
#include "vantle/core/store_error.hpp"

#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>

struct sqlite3;

namespace vantle::core {

inline constexpr int kSchemaVersion = 7;

// The one open connection to the store file, guarded by one lock. Every database access takes the lock
// for its duration.
class Store {
public:
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (creating when missing) the file, sets the pragmas, migrates and inserts the Inbox.
    static std::expected<std::unique_ptr<Store>, StoreError> open(const std::filesystem::path& file);

    // Runs f(sqlite3*) under the store lock.
    template <typename F> decltype(auto) with_lock(F&& f) {
        std::lock_guard guard(m_mutex);
        return f(m_db);
    }

private:
    explicit Store(sqlite3* db) : m_db(db) {}

    sqlite3* m_db;
    std::mutex m_mutex;
};

// Resolves the folders, creates "vantle" inside the roaming folder and opens "vantle.db" there.
std::expected<std::unique_ptr<Store>, StoreError> open_store(const Paths& paths);

} // namespace vantle::core
