#pragma once

// Decoding of a command's argument object into typed values. A missing key and an explicit null are
// told apart, and every failure names the command and the argument.

#include "vantle/core/records.hpp"
#include "vantle/core/store_error.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace vantle::core::args {

// A decoding failure is invalid input whose message names the command and the argument.
template <typename T> using Decoded = std::expected<T, StoreError>;

class Args {
public:
    Args(std::string_view command, const nlohmann::json& object) : m_command(command), m_object(object) {}

    Decoded<std::string> string(const char* key) const;
    // Missing or null is nothing; otherwise a string.
    Decoded<std::optional<std::string>> optional_string(const char* key) const;
    // Missing or null is nothing; otherwise an RFC 3339 instant, answered in the store's form
    // ("YYYY-MM-DDTHH:MM:SS.mmmZ", UTC).
    Decoded<std::optional<std::string>> optional_instant(const char* key) const;
    Decoded<NewTask> new_task(const char* key) const;
    Decoded<TaskPatch> task_patch(const char* key) const;
    Decoded<ProjectPatch> project_patch(const char* key) const;
    // Missing or null is nothing; otherwise an integer from 0 to 4294967295.
    Decoded<std::optional<std::uint32_t>> optional_count(const char* key) const;
    // Any JSON value but null; the record rules of the operation check its shape.
    Decoded<const nlohmann::json*> value(const char* key) const;
    // An integer from -1000000 to 1000000 (a day's goal count).
    Decoded<std::int64_t> count(const char* key) const;

private:
    StoreError error(const char* key, std::string_view what) const;

    std::string_view m_command;
    const nlohmann::json& m_object;
};

} // namespace vantle::core::args
