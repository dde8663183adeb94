#include "sqlite.hpp"

#include <mutex>
#include <unordered_map>

namespace vantle::core::sql {
namespace {

struct Kept {
    sqlite3_stmt* stmt = nullptr;
    bool in_use = false;
};
using KeptByText = std::unordered_map<const char*, Kept>;

// Connections are few and long-lived; each one's map is used only under its store's lock, the outer map
// under this mutex. Elements of an unordered_map keep their address, so a statement's flag stays valid.
std::mutex g_mutex;
// Never destroyed: a store closed by a static owner at exit must still find its statements to finalize them,
// or its connection stays open as a zombie.
std::unordered_map<sqlite3*, KeptByText>& all_connections() {
    static auto* all = new std::unordered_map<sqlite3*, KeptByText>();
    return *all;
}

KeptByText& kept_of(sqlite3* db) {
    std::lock_guard guard(g_mutex);
    return all_connections()[db];
}

} // namespace

std::expected<Statement, StoreError> prepare_cached(sqlite3* db, const char* text) {
    Kept& kept = kept_of(db)[text];
    if (kept.in_use) {
        return prepare(db, text);
    }
    if (!kept.stmt) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db, text, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return std::unexpected(db_error(db));
        }
        kept.stmt = stmt;
    }
    kept.in_use = true;
    return Statement(db, kept.stmt, &kept.in_use);
}

void drop_cached(sqlite3* db) {
    std::lock_guard guard(g_mutex);
    auto it = all_connections().find(db);
    if (it == all_connections().end()) {
        return;
    }
    for (auto& [text, kept] : it->second) {
        sqlite3_finalize(kept.stmt);
    }
    all_connections().erase(it);
}

} // namespace vantle::core::sql
