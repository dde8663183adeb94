#pragma once

// The server's schema, step by step. Append a step with the next number (never edit one that shipped);
// each step carries its SQLite and its PostgreSQL text.

#include "database.hpp"

#include <span>

namespace vantle::server {

std::span<const Migration> schema_migrations();

} // namespace vantle::server
