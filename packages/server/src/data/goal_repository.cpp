#include "data/goal_repository.hpp"

namespace vantle::server::goal_repository {
namespace {

constexpr const char* kSelect =
    "SELECT id, title, kind, target, days, remind_at, position, archived, created_at, "
    "updated_at FROM goals WHERE owner_id = $1";

GoalRecord read(const Row& r) {
    return GoalRecord{r.text(0),     r.text(1),  r.text(2),       r.int64(3), r.int64(4),
                      r.opt_text(5), r.int64(6), r.int64(7) != 0, r.text(8),  r.text(9)};
}

Value opt(const std::optional<std::string>& v) {
    return v ? Value(*v) : Value(nullptr);
}

} // namespace

nlohmann::ordered_json book(Connection& c, const std::string& owner) {
    return {{"goals", to_json_array(list(c, owner))}, {"checks", to_json_array(checks(c, owner))}};
}

std::vector<GoalRecord> list(Connection& c, const std::string& owner) {
    static const std::string sql = std::string(kSelect) + " ORDER BY position, created_at, id";
    std::vector<GoalRecord> out;
    for (const auto& row : c.query(Sql(sql), {owner}).rows) {
        out.push_back(read(row));
    }
    return out;
}

std::vector<GoalCheckRecord> checks(Connection& c, const std::string& owner) {
    std::vector<GoalCheckRecord> out;
    for (const auto& row :
         c.query("SELECT goal_id, day, count FROM goal_checks WHERE owner_id = $1 ORDER BY day, goal_id",
                 {owner})
             .rows) {
        out.push_back(GoalCheckRecord{row.text(0), row.text(1), row.int64(2)});
    }
    return out;
}

std::optional<GoalRecord> find(Connection& c, const std::string& owner, const std::string& id) {
    static const std::string sql = std::string(kSelect) + " AND id = $2";
    auto row = c.query_one(Sql(sql), {owner, id});
    if (!row) {
        return std::nullopt;
    }
    return read(*row);
}

std::int64_t next_position(Connection& c, const std::string& owner) {
    auto row = c.query_one("SELECT MAX(position) FROM goals WHERE owner_id = $1", {owner});
    const std::int64_t highest = row && !row->is_null(0) ? row->int64(0) : 0;
    return std::max<std::int64_t>(highest, 0) + 1;
}

void insert(Connection& c, const std::string& owner, const GoalRecord& g) {
    c.exec("INSERT INTO goals (id, owner_id, title, kind, target, days, remind_at, position, archived, "
           "created_at, "
           "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
           {g.id, owner, g.title, g.kind, g.target, g.days, opt(g.remind_at), g.position,
            std::int64_t{g.archived ? 1 : 0}, g.created_at, g.updated_at});
}

void update(Connection& c, const std::string& owner, const GoalRecord& g) {
    c.exec("UPDATE goals SET title = $3, kind = $4, target = $5, days = $6, remind_at = $7, position = $8, "
           "archived = $9, updated_at = $10 WHERE owner_id = $1 AND id = $2",
           {owner, g.id, g.title, g.kind, g.target, g.days, opt(g.remind_at), g.position,
            std::int64_t{g.archived ? 1 : 0}, g.updated_at});
}

bool remove(Connection& c, const std::string& owner, const std::string& id) {
    // The checks go by the table's cascade.
    return c.exec("DELETE FROM goals WHERE owner_id = $1 AND id = $2", {owner, id}) > 0;
}

void set_check(Connection& c, const std::string& owner, const std::string& goal_id, const std::string& day,
               std::int64_t count) {
    c.exec("DELETE FROM goal_checks WHERE owner_id = $1 AND goal_id = $2 AND day = $3",
           {owner, goal_id, day});
    if (count > 0) {
        c.exec("INSERT INTO goal_checks (goal_id, day, owner_id, count) VALUES ($1, $2, $3, $4)",
               {goal_id, day, owner, count});
    }
}

} // namespace vantle::server::goal_repository
