/*
 * Counts the open tasks due today or earlier and shows the number on the tray icon as tooltip and
 * title. An override, when set, replaces the query.
 */
#include "vantle/core/due_count.hpp"

#include "sqlite.hpp"
#include "vantle/core/clock.hpp"

namespace vantle::core {

std::uint32_t count_due(Store& store, std::string_view today) {
    return store.with_lock([&](sqlite3* db) -> std::uint32_t {
        // Served by the partial index task_due.
        auto st =
            sql::prepare_cached(db, "SELECT COUNT(*) FROM task WHERE deleted = 0 AND completed_at IS NULL "
                                    "AND due_date IS NOT NULL AND due_date <= ?1");
        // The function has no error channel: a failed prepare or read gives 0, which looks the
        // same as nothing being due.
        if (!st) {
            return 0;
        }
        // Dates compare as text, which follows calendar order for YYYY-MM-DD, so overdue tasks
        // count as well as today's.
        st->bind(1, today);
        if (!st->expect_row()) {
            return 0;
        }
        return static_cast<std::uint32_t>(st->int64(0));
    });
}

std::string due_tooltip_text(std::uint32_t n) {
    if (n == 0) {
        return "Vantle \u00b7 all clear";
    }
    return "Vantle \u00b7 " + std::to_string(n) + " due";
}

void refresh_due_badge(Store& store, const DueCountOverride& due_override, AppHost& host) {
    // Without a tray (headless runs) there is nowhere to show the count, so the query is skipped.
    TrayIcon* tray = host.tray_by_id(kTrayId);
    if (!tray) {
        return;
    }
    std::uint32_t n = 0;
    // A forced 0 still counts as set, so it shows \"all clear\" without querying.
    if (auto forced = due_override.get()) {
        n = *forced;
    } else {
        n = count_due(store, today_local());
    }
    tray->set_tooltip(due_tooltip_text(n));
    // Zero clears the title instead of showing \"0\".
    tray->set_title(n > 0 ? std::optional<std::string>(std::to_string(n)) : std::nullopt);
}

} // namespace vantle::core
