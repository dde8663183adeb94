#pragma once

// What route handlers may reach: the options, the database and the change hook. Each subject's route list
// takes it and captures what it needs.

#include "change_events.hpp"
#include "config.hpp"
#include "database.hpp"

namespace vantle::server {

struct ServerContext {
    const Config& config;
    Database& db;
    ChangeEvents& events; // every change of a person's data is published here
};

} // namespace vantle::server
