/*
 * Moves notes between NoteRecord and the notes table. The statements here all filter or write by
 * owner, so another person's note id behaves like one that doesn't exist. Reading goes through one
 * shared select and one row reader, whose column orders must agree. No function opens a
 * transaction: callers that read and then write wrap the calls themselves.
 */
#include "data/note_repository.hpp"

namespace vantle::server::note_repository {
namespace {

// Ends inside the WHERE clause so that list can add an order and find another condition; $1 is
// taken by the owner, and added parameters start at $2.
constexpr const char* kSelect =
    "SELECT id, kind, parent_id, title, body, cover, area, target_date, achieved_on, "
    "day, pinned, position, archived, created_at, updated_at FROM notes "
    "WHERE owner_id = $1";

// Columns are read by index, 0 to 14 in the order of kSelect, so a column added in the middle
// shifts the ones after it.
NoteRecord read(const Row& r) {
    return NoteRecord{r.text(0),        r.text(1),     r.opt_text(2),    r.text(3),     r.text(4),
                      r.opt_text(5),    r.opt_text(6), r.opt_text(7),    r.opt_text(8), r.opt_text(9),
                      r.int64(10) != 0, r.int64(11),   r.int64(12) != 0, r.text(13),    r.text(14)};
}

// An absent value is stored as NULL, which keeps it distinct from an empty string.
Value opt(const std::optional<std::string>& v) {
    return v ? Value(*v) : Value(nullptr);
}

std::int64_t flag(bool b) {
    return b ? 1 : 0;
}

} // namespace

std::vector<NoteRecord> list(Connection& c, const std::string& owner) {
    // Equal positions fall back to created_at and then id, so the order stays the same between
    // calls.
    static const std::string sql = std::string(kSelect) + " ORDER BY kind, position, created_at, id";
    std::vector<NoteRecord> out;
    for (const auto& row : c.query(Sql(sql), {owner}).rows) {
        out.push_back(read(row));
    }
    return out;
}

std::optional<NoteRecord> find(Connection& c, const std::string& owner, const std::string& id) {
    static const std::string sql = std::string(kSelect) + " AND id = $2";
    auto row = c.query_one(Sql(sql), {owner, id});
    if (!row) {
        return std::nullopt;
    }
    return read(*row);
}

std::int64_t next_position(Connection& c, const std::string& owner, const std::string& kind) {
    auto row =
        c.query_one("SELECT MAX(position) FROM notes WHERE owner_id = $1 AND kind = $2", {owner, kind});
    // MAX over no rows yields NULL, which counts as 0 and gives position 1. A highest of 7 gives
    // 8, and a highest of -5 also gives 1.
    const std::int64_t highest = row && !row->is_null(0) ? row->int64(0) : 0;
    return std::max<std::int64_t>(highest, 0) + 1;
}

void insert(Connection& c, const std::string& owner, const NoteRecord& n) {
    c.exec("INSERT INTO notes (id, owner_id, kind, parent_id, title, body, cover, area, target_date, "
           "achieved_on, "
           "day, pinned, position, archived, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, "
           "$9, "
           "$10, $11, $12, $13, $14, $15, $16)",
           {n.id, owner, n.kind, opt(n.parent_id), n.title, n.body, opt(n.cover), opt(n.area),
            opt(n.target_date), opt(n.achieved_on), opt(n.day), flag(n.pinned), n.position, flag(n.archived),
            n.created_at, n.updated_at});
}

// created_at is left as inserted. An id the owner doesn't have changes no row and raises nothing
// here, so callers look the note up first.
void update(Connection& c, const std::string& owner, const NoteRecord& n) {
    c.exec("UPDATE notes SET kind = $3, parent_id = $4, title = $5, body = $6, cover = $7, area = $8, "
           "target_date = $9, achieved_on = $10, day = $11, pinned = $12, position = $13, archived = $14, "
           "updated_at = $15 WHERE owner_id = $1 AND id = $2",
           {owner, n.id, n.kind, opt(n.parent_id), n.title, n.body, opt(n.cover), opt(n.area),
            opt(n.target_date), opt(n.achieved_on), opt(n.day), flag(n.pinned), n.position, flag(n.archived),
            n.updated_at});
}

bool remove(Connection& c, const std::string& owner, const std::string& id) {
    // Child notes go by the table's cascade.
    return c.exec("DELETE FROM notes WHERE owner_id = $1 AND id = $2", {owner, id}) > 0;
}

} // namespace vantle::server::note_repository
