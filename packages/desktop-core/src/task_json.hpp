#pragma once

// Task rows written as JSON straight from a statement's columns, with no Task record in between: a list of
// 100,000 tasks is one pass over the rows into one string. The text is byte for byte what json::append_task
// writes for the record rows::TaskReader reads from the same row.

#include "rows.hpp"
#include "sqlite.hpp"

#include <expected>
#include <initializer_list>
#include <string>

namespace vantle::core::rows {

class TaskJsonWriter {
public:
    explicit TaskJsonWriter(const sql::Statement& st) : m_col(st) {}
    // Appends the current row's object; a priority that is not a small unsigned integer fails as the
    // reader does.
    std::expected<void, StoreError> append(std::string& out, const sql::Statement& st) const;

private:
    TaskColumns m_col;
};

// Steps a prepared task query to the end and answers its rows as one JSON array.
std::expected<std::string, StoreError> tasks_json(sql::Statement& st);
// The same for queries whose rows follow one another in one array.
std::expected<std::string, StoreError> tasks_json(std::initializer_list<sql::Statement*> parts);

} // namespace vantle::core::rows
