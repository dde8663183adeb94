#include "data/task_repository.hpp"

namespace vantle::server::task_repository {
namespace {

constexpr const char* kSelect =
    "SELECT t.id, t.project_id, t.title, t.description, t.priority, t.due_date, t.start_date, t.labels, "
    "t.completed_at, t.created_at, t.updated_at, t.parent_id, t.section_id, t.recurrence, t.remind_at, "
    "t.series_id, t.type, t.position, "
    "(SELECT COUNT(*) FROM attachments a WHERE a.task_id = t.id) AS attachment_count "
    "FROM tasks t WHERE t.owner_id = $1";

constexpr const char* kOrder = " ORDER BY (t.completed_at IS NOT NULL), (t.due_date IS NULL), t.due_date, "
                               "t.priority, t.created_at, t.id";

std::vector<std::string> decode_labels(const std::string& text) {
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    std::vector<std::string> out;
    if (parsed.is_array()) {
        for (const auto& item : parsed) {
            if (item.is_string()) {
                out.push_back(item.get<std::string>());
            }
        }
    }
    return out;
}

TaskRecord read(const Row& r) {
    TaskRecord t;
    t.id = r.text(0);
    t.project_id = r.text(1);
    t.title = r.text(2);
    t.description = r.text(3);
    t.priority = static_cast<int>(r.int64(4));
    t.due_date = r.opt_text(5);
    t.start_date = r.opt_text(6);
    t.labels = decode_labels(r.text(7));
    t.completed_at = r.opt_text(8);
    t.created_at = r.text(9);
    t.updated_at = r.text(10);
    t.parent_id = r.opt_text(11);
    t.section_id = r.opt_text(12);
    t.recurrence = r.opt_text(13);
    t.remind_at = r.opt_text(14);
    t.series_id = r.opt_text(15);
    t.type = r.text(16);
    t.position = r.real(17);
    t.attachment_count = r.int64(18);
    return t;
}

Value opt(const std::optional<std::string>& v) {
    return v ? Value(*v) : Value(nullptr);
}

std::string labels_text(const std::vector<std::string>& labels) {
    return nlohmann::json(labels).dump();
}

} // namespace

std::vector<TaskRecord> list(Connection& c, const std::string& owner) {
    std::vector<TaskRecord> out;
    static const std::string sql = std::string(kSelect) + kOrder;
    for (const auto& row : c.query(Sql(sql), {owner}).rows) {
        out.push_back(read(row));
    }
    return out;
}

std::optional<TaskRecord> find(Connection& c, const std::string& owner, const std::string& id) {
    static const std::string sql = std::string(kSelect) + " AND t.id = $2";
    auto row = c.query_one(Sql(sql), {owner, id});
    if (!row) {
        return std::nullopt;
    }
    return read(*row);
}

void insert(Connection& c, const std::string& owner, const TaskRecord& t) {
    c.exec("INSERT INTO tasks (id, owner_id, project_id, title, description, priority, due_date, start_date, "
           "labels, completed_at, created_at, updated_at, parent_id, section_id, recurrence, remind_at, "
           "series_id, type, position) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, "
           "$15, $16, $17, $18, $19)",
           {t.id, owner, t.project_id, t.title, t.description, std::int64_t{t.priority}, opt(t.due_date),
            opt(t.start_date), labels_text(t.labels), opt(t.completed_at), t.created_at, t.updated_at,
            opt(t.parent_id), opt(t.section_id), opt(t.recurrence), opt(t.remind_at), opt(t.series_id),
            t.type, t.position});
}

void update(Connection& c, const std::string& owner, const TaskRecord& t) {
    c.exec("UPDATE tasks SET project_id = $3, title = $4, description = $5, priority = $6, due_date = $7, "
           "start_date = $8, labels = $9, completed_at = $10, updated_at = $11, section_id = $12, "
           "recurrence = $13, remind_at = $14, position = $15 WHERE owner_id = $1 AND id = $2",
           {owner, t.id, t.project_id, t.title, t.description, std::int64_t{t.priority}, opt(t.due_date),
            opt(t.start_date), labels_text(t.labels), opt(t.completed_at), t.updated_at, opt(t.section_id),
            opt(t.recurrence), opt(t.remind_at), t.position});
}

void move_children(Connection& c, const std::string& owner, const std::string& parent_id,
                   const std::string& project_id) {
    c.exec("UPDATE tasks SET project_id = $3 WHERE owner_id = $1 AND parent_id = $2",
           {owner, parent_id, project_id});
}

bool remove(Connection& c, const std::string& owner, const std::string& id) {
    // Sub-tasks and attachments go by the tables' cascades.
    return c.exec("DELETE FROM tasks WHERE owner_id = $1 AND id = $2", {owner, id}) > 0;
}

} // namespace vantle::server::task_repository
