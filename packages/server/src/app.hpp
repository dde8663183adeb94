#pragma once

// The program: options → database (migrated) → routes → HTTP server, until SIGTERM drains it.

#include "config.hpp"
#include "context.hpp"
#include "router.hpp"

namespace vantle::server {

// Every route of the server, in one place; each subject adds its list here.
void add_routes(Router& router, const ServerContext& ctx);

// Runs the server; answers the process's exit code.
int run_server(const Config& config);

} // namespace vantle::server
