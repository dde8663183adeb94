#pragma once

#include "vantle/core/host.hpp"
#include "vantle/core/store.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace vantle::core {

// A count set by the interface (account mode) that the tray shows instead of the store's own.
class DueCountOverride {
public:
    void set(std::optional<std::uint32_t> count) {
        std::lock_guard guard(m_mutex);
        m_count = count;
    }
    std::optional<std::uint32_t> get() const {
        std::lock_guard guard(m_mutex);
        return m_count;
    }

private:
    mutable std::mutex m_mutex;
    std::optional<std::uint32_t> m_count;
};

// Live, open tasks due on or before `today` (YYYY-MM-DD). A failing query counts 0.
std::uint32_t count_due(Store& store, std::string_view today);

// "Vantle · 3 due" or "Vantle · all clear".
std::string due_tooltip_text(std::uint32_t n);

void refresh_due_badge(Store& store, const DueCountOverride& due_override, AppHost& host);

} // namespace vantle::core
