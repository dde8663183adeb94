#pragma once

// What the routes of one person's data share: the signed-in owner, JSON answers in the records' key order,
// and the change hook.

#include "api_error.hpp"
#include "change_events.hpp"
#include "http.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vantle::server {

// The signed-in user of a route that requires sign-in.
const std::string& owner_of(const Request& req);

Response json_answer(const nlohmann::ordered_json& value, int status = 200);

// Tells the hook that the caller's data changed.
void publish_change(ChangeEvents& events, const Request& req,
                    std::optional<std::string> task_id = std::nullopt,
                    std::optional<std::string> project_id = std::nullopt);

[[noreturn]] void not_found(const char* what);

} // namespace vantle::server
