#include "vantle/core/paths.hpp"

#include <cstdlib>

namespace vantle::core {

std::expected<Paths, std::string> resolve_paths() {
    // XDG says a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return Paths{std::filesystem::path(xdg)};
    }
    if (const char* home = std::getenv("HOME"); home && *home == '/') {
        return Paths{std::filesystem::path(home) / ".local" / "share"};
    }
    return std::unexpected(std::string("could not resolve the application data folder: neither XDG_DATA_HOME "
                                       "nor HOME is set"));
}

} // namespace vantle::core
