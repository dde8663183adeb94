#pragma once

// The one hook every change of a person's data goes through. The live event stream subscribes here; until
// it does, NoChangeEvents drops the events.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vantle::server {

struct ChangeEvent {
    std::string type = "changed";
    std::string origin;   // the X-Vantle-Instance of the request that made the change (may be empty)
    std::string actor_id; // who made it
    std::optional<std::string> task_id;
    std::optional<std::string> project_id;

    // {type, origin, actorId, taskId, projectId}; origin, taskId and projectId only when known.
    nlohmann::json to_json() const;
};

class ChangeEvents {
public:
    ChangeEvents() = default;
    ChangeEvents(const ChangeEvents&) = delete;
    ChangeEvents& operator=(const ChangeEvents&) = delete;
    virtual ~ChangeEvents() = default;

    // Called once per successful change, after it is committed, for the user whose data changed. Must not
    // block: it runs on the server's I/O threads.
    virtual void publish(const std::string& user_id, const ChangeEvent& event) = 0;
};

class NoChangeEvents final : public ChangeEvents {
public:
    void publish(const std::string& /*user_id*/, const ChangeEvent& /*event*/) override {}
};

} // namespace vantle::server
