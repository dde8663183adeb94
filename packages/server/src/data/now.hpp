#pragma once

// The current moment in the two forms the tables keep.

#include "moments.hpp"

#include <chrono>
#include <cstdint>
#include <string>

namespace vantle::server {

inline std::int64_t now_millis() {
    return to_millis(std::chrono::system_clock::now());
}

// "2025-03-01T09:30:00.000Z", the form of the records' instants.
inline std::string now_instant() {
    return format_moment(now_millis());
}

} // namespace vantle::server
