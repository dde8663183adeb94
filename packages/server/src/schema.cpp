#include "schema.hpp"

#include <array>

namespace vantle::server {

std::span<const Migration> schema_migrations() {
    // The subjects' tables arrive as steps 1, 2…; until then the schema is only schema_version.
    static const std::array<Migration, 0> steps{};
    return steps;
}

} // namespace vantle::server
