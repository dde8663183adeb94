#include "data/project_repository.hpp"

namespace vantle::server {
namespace {

Value opt(const std::optional<std::string>& v) {
    return v ? Value(*v) : Value(nullptr);
}

std::int64_t flag(bool b) {
    return b ? 1 : 0;
}

constexpr const char* kSelectProject =
    "SELECT id, name, color, is_inbox, description, is_favorite, archived, icon "
    "FROM projects WHERE owner_id = $1";

ProjectRecord read_project(const Row& r) {
    return ProjectRecord{r.text(0), r.text(1),       r.text(2),       r.int64(3) != 0,
                         r.text(4), r.int64(5) != 0, r.int64(6) != 0, r.opt_text(7)};
}

SectionRecord read_section(const Row& r) {
    return SectionRecord{r.text(0), r.text(1), r.text(2), r.real(3)};
}

} // namespace

namespace project_repository {

std::vector<ProjectRecord> list(Connection& c, const std::string& owner, Shelf shelf) {
    // Names compare byte-wise in both databases, as the desktop store sorts them.
    static const std::string sql = std::string(kSelectProject) + " AND archived = $2 ORDER BY is_inbox DESC, "
                                                                 "is_favorite DESC, name, id";
    static const std::string postgres = std::string(kSelectProject) +
                                        " AND archived = $2 ORDER BY is_inbox DESC, is_favorite DESC, "
                                        "name COLLATE \"C\", id";
    std::vector<ProjectRecord> out;
    for (const auto& row : c.query(Sql(sql, postgres), {owner, flag(shelf == Shelf::Archived)}).rows) {
        out.push_back(read_project(row));
    }
    return out;
}

std::optional<ProjectRecord> find(Connection& c, const std::string& owner, const std::string& id) {
    static const std::string sql = std::string(kSelectProject) + " AND id = $2";
    auto row = c.query_one(Sql(sql), {owner, id});
    if (!row) {
        return std::nullopt;
    }
    return read_project(*row);
}

std::optional<std::string> inbox_id(Connection& c, const std::string& owner) {
    auto row = c.query_one("SELECT id FROM projects WHERE owner_id = $1 AND is_inbox = 1", {owner});
    if (!row) {
        return std::nullopt;
    }
    return row->text(0);
}

void insert(Connection& c, const std::string& owner, const ProjectRecord& p) {
    c.exec("INSERT INTO projects (id, owner_id, name, color, is_inbox, description, is_favorite, archived, "
           "icon) "
           "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
           {p.id, owner, p.name, p.color, flag(p.is_inbox), p.description, flag(p.is_favorite),
            flag(p.archived), opt(p.icon)});
}

void update(Connection& c, const std::string& owner, const ProjectRecord& p) {
    c.exec("UPDATE projects SET name = $3, color = $4, description = $5, is_favorite = $6, archived = $7, "
           "icon = $8 WHERE owner_id = $1 AND id = $2",
           {owner, p.id, p.name, p.color, p.description, flag(p.is_favorite), flag(p.archived), opt(p.icon)});
}

bool remove(Connection& c, const std::string& owner, const std::string& id) {
    // Tasks, their attachments and the sections go by the tables' cascades.
    return c.exec("DELETE FROM projects WHERE owner_id = $1 AND id = $2", {owner, id}) > 0;
}

} // namespace project_repository

namespace section_repository {

std::vector<SectionRecord> list(Connection& c, const std::string& owner) {
    std::vector<SectionRecord> out;
    for (const auto& row : c.query("SELECT id, project_id, name, position FROM sections WHERE owner_id = $1 "
                                   "ORDER BY position, id",
                                   {owner})
                               .rows) {
        out.push_back(read_section(row));
    }
    return out;
}

std::optional<SectionRecord> find(Connection& c, const std::string& owner, const std::string& id) {
    auto row = c.query_one(
        "SELECT id, project_id, name, position FROM sections WHERE owner_id = $1 AND id = $2", {owner, id});
    if (!row) {
        return std::nullopt;
    }
    return read_section(*row);
}

double next_position(Connection& c, const std::string& owner, const std::string& project_id) {
    auto row = c.query_one("SELECT MAX(position) FROM sections WHERE owner_id = $1 AND project_id = $2",
                           {owner, project_id});
    return row && !row->is_null(0) ? row->real(0) + 1.0 : 1.0;
}

void insert(Connection& c, const std::string& owner, const SectionRecord& s) {
    c.exec("INSERT INTO sections (id, owner_id, project_id, name, position) VALUES ($1, $2, $3, $4, $5)",
           {s.id, owner, s.project_id, s.name, s.position});
}

void update(Connection& c, const std::string& owner, const SectionRecord& s) {
    c.exec("UPDATE sections SET name = $3, position = $4 WHERE owner_id = $1 AND id = $2",
           {owner, s.id, s.name, s.position});
}

bool remove(Connection& c, const std::string& owner, const std::string& id) {
    // The tasks' section_id is cleared by the table's ON DELETE SET NULL.
    return c.exec("DELETE FROM sections WHERE owner_id = $1 AND id = $2", {owner, id}) > 0;
}

} // namespace section_repository
} // namespace vantle::server
