#pragma once

// The two back ends behind Database::open (private to the database layer).

#include "database.hpp"

#include <memory>
#include <string>

namespace vantle::server {

std::unique_ptr<Database> open_sqlite_database(const std::string& path, DatabaseOptions options);
std::unique_ptr<Database> open_postgres_database(const std::string& url, DatabaseOptions options);

} // namespace vantle::server
