#pragma once

// The projects table (its rows are made by sign-up too: every account's Inbox) and the sections of projects.

#include "data/records.hpp"
#include "database.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vantle::server::project_repository {

enum class Shelf { Active, Archived };

// Inbox first, then favourites, then by name.
std::vector<ProjectRecord> list(Connection& c, const std::string& owner, Shelf shelf);
std::optional<ProjectRecord> find(Connection& c, const std::string& owner, const std::string& id);
// The owner's Inbox id; nothing for an account without one.
std::optional<std::string> inbox_id(Connection& c, const std::string& owner);
void insert(Connection& c, const std::string& owner, const ProjectRecord& p);
void update(Connection& c, const std::string& owner, const ProjectRecord& p);
// The project with its tasks and sections.
bool remove(Connection& c, const std::string& owner, const std::string& id);

} // namespace vantle::server::project_repository

namespace vantle::server::section_repository {

// Every section of every project of the owner, by position.
std::vector<SectionRecord> list(Connection& c, const std::string& owner);
std::optional<SectionRecord> find(Connection& c, const std::string& owner, const std::string& id);
// One more than the project's highest position, 1 for its first section.
double next_position(Connection& c, const std::string& owner, const std::string& project_id);
void insert(Connection& c, const std::string& owner, const SectionRecord& s);
void update(Connection& c, const std::string& owner, const SectionRecord& s);
// The section goes; its tasks stay in the project without a section.
bool remove(Connection& c, const std::string& owner, const std::string& id);

} // namespace vantle::server::section_repository
