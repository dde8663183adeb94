#pragma once

// What route handlers may reach: the options and the database. Each subject's route list takes it and
// captures what it needs.

#include "config.hpp"
#include "database.hpp"

namespace vantle::server {

struct ServerContext {
    const Config& config;
    Database& db;
};

} // namespace vantle::server
