#pragma once

// Creating and changing projects and sections, with the desktop store's rules: required names, the protected
// Inbox.

#include "data/records.hpp"
#include "database.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace vantle::server::project_ops {

ProjectRecord create(Connection& c, const std::string& owner, const nlohmann::json& body);
ProjectRecord patch(Connection& c, const std::string& owner, const std::string& id,
                    const nlohmann::json& body);
void remove(Connection& c, const std::string& owner, const std::string& id);

SectionRecord create_section(Connection& c, const std::string& owner, const std::string& project_id,
                             const nlohmann::json& body);
SectionRecord patch_section(Connection& c, const std::string& owner, const std::string& id,
                            const nlohmann::json& body);

} // namespace vantle::server::project_ops
