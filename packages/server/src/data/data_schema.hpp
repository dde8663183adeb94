#pragma once

// The tables of one person's data beside the projects: tasks, sections, attachments, daily goals with their
// checks, notes, notifications, and the answers kept for repeated creations.

#include "database.hpp"

namespace vantle::server {

// The schema step that creates them (its number is given by the step list).
Migration data_migration(int version);

} // namespace vantle::server
