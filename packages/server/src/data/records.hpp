#pragma once

// One person's records as the server keeps them, and their JSON form (the wire names the clients read).

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantle::server {

struct TaskRecord {
    std::string id;
    std::string project_id;
    std::string title;
    std::string description;
    int priority = 4;
    std::optional<std::string> due_date;
    std::optional<std::string> start_date;
    std::vector<std::string> labels;
    std::optional<std::string> completed_at;
    std::string created_at;
    std::string updated_at;
    std::optional<std::string> parent_id;
    std::optional<std::string> section_id;
    std::optional<std::string> recurrence;
    std::optional<std::string> remind_at;
    std::optional<std::string> series_id;
    std::string type = "task";
    double position = 0;
    std::int64_t comment_count = 0;
    std::int64_t attachment_count = 0;
};

struct ProjectRecord {
    std::string id;
    std::string name;
    std::string color;
    bool is_inbox = false;
    std::string description;
    bool is_favorite = false;
    bool archived = false;
    std::optional<std::string> icon;
};

struct SectionRecord {
    std::string id;
    std::string project_id;
    std::string name;
    double position = 0;
};

struct GoalRecord {
    std::string id;
    std::string title;
    std::string kind = "check";
    std::int64_t target = 1;
    std::int64_t days = 127;
    std::optional<std::string> remind_at;
    std::int64_t position = 1;
    bool archived = false;
    std::string created_at;
    std::string updated_at;
};

struct GoalCheckRecord {
    std::string goal_id;
    std::string day;
    std::int64_t count = 0;
};

struct NoteRecord {
    std::string id;
    std::string kind;
    std::optional<std::string> parent_id;
    std::string title;
    std::string body;
    std::optional<std::string> cover;
    std::optional<std::string> area;
    std::optional<std::string> target_date;
    std::optional<std::string> achieved_on;
    std::optional<std::string> day;
    bool pinned = false;
    std::int64_t position = 1;
    bool archived = false;
    std::string created_at;
    std::string updated_at;
};

struct AttachmentRecord {
    std::string id;
    std::string task_id;
    std::string name;
    std::string mime;
    std::int64_t size = 0;
    std::string uploader_id;
    std::string uploader_name;
    std::string created_at;
};

nlohmann::ordered_json to_json(const TaskRecord& t);
nlohmann::ordered_json to_json(const ProjectRecord& p);
nlohmann::ordered_json to_json(const SectionRecord& s);
nlohmann::ordered_json to_json(const GoalRecord& g);
nlohmann::ordered_json to_json(const GoalCheckRecord& c);
nlohmann::ordered_json to_json(const NoteRecord& n);
nlohmann::ordered_json to_json(const AttachmentRecord& a);

template <typename R> nlohmann::ordered_json to_json_array(const std::vector<R>& records) {
    auto out = nlohmann::ordered_json::array();
    for (const auto& r : records) {
        out.push_back(to_json(r));
    }
    return out;
}

} // namespace vantle::server
