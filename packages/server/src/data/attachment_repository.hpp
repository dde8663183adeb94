#pragma once

// The attachments table: files on tasks, their bytes kept in the database.

#include "data/records.hpp"
#include "database.hpp"

#include <optional>
#include <string>
#include <vector>

namespace vantle::server::attachment_repository {

struct Content {
    std::string name;
    std::string mime;
    Blob bytes;
};

// The task's attachments, oldest first, with the uploader's name.
std::vector<AttachmentRecord> list(Connection& c, const std::string& owner, const std::string& task_id);
std::optional<AttachmentRecord> find(Connection& c, const std::string& owner, const std::string& id);
std::optional<Content> content(Connection& c, const std::string& owner, const std::string& id);
void insert(Connection& c, const std::string& owner, const AttachmentRecord& a, Blob bytes);
bool remove(Connection& c, const std::string& owner, const std::string& id);

} // namespace vantle::server::attachment_repository
