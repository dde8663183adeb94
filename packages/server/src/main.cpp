/*
 * Turns the arguments and environment into a configuration, then ends early with the usage text or
 * an error, or lets run_server decide the exit code.
 */
#include "app.hpp"
#include "config.hpp"

#include <cstdio>
#include <cstdlib>
#include <span>

int main(int argc, char** argv) {
    using namespace vantle::server;
    // Skips the program name.
    const std::span<const char* const> args(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    auto config = parse_config(args, [](const char* name) { return std::getenv(name); });
    if (!config) {
        std::fprintf(stderr, "vantle-server: %s\n", config.error().c_str());
        return 2;
    }
    if (config->help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }
    return run_server(*config);
}
