#pragma once

// The tables of accounts and sign-ins: users, sign-ins with their refresh and access tokens, e-mail codes,
// settings, calendar feeds, stored pictures, and the projects table that every account's Inbox lives in.

#include "database.hpp"

namespace vantle::server {

// The schema step that creates them (its number is given by the step list).
Migration account_migration(int version);

} // namespace vantle::server
