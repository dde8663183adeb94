#pragma once

// The notes table: notes, dreams, affirmations, gratitude entries, lists and their items.

#include "data/records.hpp"
#include "database.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vantle::server::note_repository {

std::vector<NoteRecord> list(Connection& c, const std::string& owner);
std::optional<NoteRecord> find(Connection& c, const std::string& owner, const std::string& id);
// One more than the highest position among the owner's notes of that kind, at least 1.
std::int64_t next_position(Connection& c, const std::string& owner, const std::string& kind);
void insert(Connection& c, const std::string& owner, const NoteRecord& n);
void update(Connection& c, const std::string& owner, const NoteRecord& n);
// The note and the notes whose parent it is (a list takes its items with it).
bool remove(Connection& c, const std::string& owner, const std::string& id);

} // namespace vantle::server::note_repository
