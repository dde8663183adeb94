#pragma once

#include <string>

namespace vantle::core {

// The one error the core carries, from the store, the cache files and the decoding of a command's arguments.
// message() is the text the interface receives; only the command dispatcher turns it into that.
struct StoreError {
    enum class Kind { Database, NotFound, Invalid, System };

    Kind kind;
    std::string detail; // SQLite's text, the missing id, the message itself, or the system's text

    static StoreError database(std::string sqlite_text) { return {Kind::Database, std::move(sqlite_text)}; }
    static StoreError not_found(std::string id) { return {Kind::NotFound, std::move(id)}; }
    static StoreError invalid(std::string message) { return {Kind::Invalid, std::move(message)}; }
    static StoreError system(std::string system_text) { return {Kind::System, std::move(system_text)}; }

    std::string message() const {
        switch (kind) {
        case Kind::Database:
            return "database error: " + detail;
        case Kind::NotFound:
            return "task " + detail + " not found";
        case Kind::Invalid:
        case Kind::System:
            return detail;
        }
        return detail;
    }
};

} // namespace vantle::core
