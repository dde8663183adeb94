#include "schema.hpp"

#include "account_schema.hpp"
#include "data/data_schema.hpp"

#include <array>

namespace vantle::server {

std::span<const Migration> schema_migrations() {
    static const std::array steps{
        account_migration(1),
        data_migration(2),
    };
    return steps;
}

} // namespace vantle::server
