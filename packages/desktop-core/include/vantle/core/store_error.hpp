#pragma once

#include <string>

namespace vantle::core {

// The one error of every store operation; message() is the text the interface receives.
struct StoreError {
    enum class Kind { Database, NotFound, Invalid };

    Kind kind;
    std::string detail; // SQLite's text, the missing id, or the message itself

    static StoreError database(std::string sqlite_text) { return {Kind::Database, std::move(sqlite_text)}; }
    static StoreError not_found(std::string id) { return {Kind::NotFound, std::move(id)}; }
    static StoreError invalid(std::string message) { return {Kind::Invalid, std::move(message)}; }

    std::string message() const {
        switch (kind) {
        case Kind::Database:
            return "database error: " + detail;
        case Kind::NotFound:
            return "task " + detail + " not found";
        case Kind::Invalid:
            return detail;
        }
        return detail;
    }
};

} // namespace vantle::core
