#pragma once

#include "vantle/core/store_error.hpp"

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantle::core {

// 1 to 80 bytes of ASCII letters, digits and "-".
bool is_valid_cache_name(std::string_view name);

// nullopt when the cache has no file. Errors are "bad cache name" (invalid) or the system's text.
std::expected<std::optional<std::string>, StoreError> read_cache(const std::filesystem::path& cache_dir,
                                                                 std::string_view name);

// Empty data removes the file. Otherwise writes a temporary file, flushes it to disk and renames it over
// the cache file, so a crash leaves either the old or the new content.
std::expected<void, StoreError> write_cache(const std::filesystem::path& cache_dir, std::string_view name,
                                            std::string_view data);

} // namespace vantle::core
