#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace vantle::core {

inline constexpr const char* kProductName = "Vantle";
inline constexpr const char* kAppIdentifier = "app.vantle.windows";

// Where the program keeps its files. The roaming folder is $XDG_DATA_HOME, or ~/.local/share.
struct Paths {
    std::filesystem::path roaming;

    std::filesystem::path store_dir() const { return roaming / "vantle"; }
    std::filesystem::path store_file() const { return store_dir() / "vantle.db"; }
    std::filesystem::path app_data_dir() const { return roaming / kAppIdentifier; }
    std::filesystem::path cache_dir() const { return app_data_dir() / "cache"; }
};

// Fails when neither XDG_DATA_HOME nor HOME names an absolute folder.
std::expected<Paths, std::string> resolve_paths();

} // namespace vantle::core
