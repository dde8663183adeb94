#include "schema.hpp"

#include "account_schema.hpp"
#include "data/data_schema.hpp"
#include "events/event_store.hpp"
#include "notify/notify_schema.hpp"
#include "throttle.hpp"

#include <array>

namespace vantle::server {

std::span<const Migration> schema_migrations() {
    static const std::array steps{
        account_migration(1),
        data_migration(2),
        Migration{3, events::kEventsTableSqlite, events::kEventsTablePostgres},
        Migration{4, kThrottleTable, kThrottleTable},
        Migration{5, kNotifySchema, kNotifySchema},
    };
    return steps;
}

} // namespace vantle::server
