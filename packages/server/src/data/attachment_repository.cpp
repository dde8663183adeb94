#include "data/attachment_repository.hpp"

namespace vantle::server::attachment_repository {
namespace {

constexpr const char* kSelect =
    "SELECT a.id, a.task_id, a.name, a.mime, a.size, a.owner_id, u.name, a.created_at "
    "FROM attachments a JOIN users u ON u.id = a.owner_id WHERE a.owner_id = $1";

AttachmentRecord read(const Row& r) {
    return AttachmentRecord{r.text(0),  r.text(1), r.text(2), r.text(3),
                            r.int64(4), r.text(5), r.text(6), r.text(7)};
}

} // namespace

std::vector<AttachmentRecord> list(Connection& c, const std::string& owner, const std::string& task_id) {
    static const std::string sql = std::string(kSelect) + " AND a.task_id = $2 ORDER BY a.created_at, a.id";
    std::vector<AttachmentRecord> out;
    for (const auto& row : c.query(Sql(sql), {owner, task_id}).rows) {
        out.push_back(read(row));
    }
    return out;
}

std::optional<AttachmentRecord> find(Connection& c, const std::string& owner, const std::string& id) {
    static const std::string sql = std::string(kSelect) + " AND a.id = $2";
    auto row = c.query_one(Sql(sql), {owner, id});
    if (!row) {
        return std::nullopt;
    }
    return read(*row);
}

std::optional<Content> content(Connection& c, const std::string& owner, const std::string& id) {
    auto row =
        c.query_one("SELECT name, mime, bytes FROM attachments WHERE owner_id = $1 AND id = $2", {owner, id});
    if (!row) {
        return std::nullopt;
    }
    return Content{row->text(0), row->text(1), row->blob(2)};
}

void insert(Connection& c, const std::string& owner, const AttachmentRecord& a, Blob bytes) {
    c.exec("INSERT INTO attachments (id, owner_id, task_id, name, mime, size, bytes, created_at) "
           "VALUES ($1, $2, $3, $4, $5, $6, $7, $8)",
           {a.id, owner, a.task_id, a.name, a.mime, a.size, std::move(bytes), a.created_at});
}

bool remove(Connection& c, const std::string& owner, const std::string& id) {
    return c.exec("DELETE FROM attachments WHERE owner_id = $1 AND id = $2", {owner, id}) > 0;
}

} // namespace vantle::server::attachment_repository
