#pragma once

#include "vantle/core/records.hpp"
#include "vantle/core/store.hpp"
#include "vantle/core/store_error.hpp"

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantle::core {

template <typename T> using StoreResult = std::expected<T, StoreError>;

StoreResult<std::vector<Task>> list_tasks(Store& store);
// The list_tasks reply, written straight from the rows. With `completed_since` (an instant as
// format_instant writes it) a completed task is kept only when it was completed at or after that instant,
// or when it is a sub-task whose parent is kept, so a kept task's sub-task count stays whole.
StoreResult<std::string> list_tasks_json(Store& store, const std::optional<std::string>& completed_since);
StoreResult<std::vector<Task>> search_tasks(Store& store, std::string_view query);
StoreResult<Task> add_task(Store& store, const NewTask& input);
StoreResult<Task> update_task(Store& store, std::string_view id, const TaskPatch& patch);
StoreResult<TaskUpdate> update_task(Store& store, std::string_view id, const TaskPatch& patch,
                                    const UpdateOptions& options);
StoreResult<void> delete_task(Store& store, std::string_view id);

StoreResult<std::vector<Project>> list_projects(Store& store);
StoreResult<std::vector<Project>> list_archived_projects(Store& store);
StoreResult<Project> add_project(Store& store, std::string_view name, std::string_view color);
StoreResult<Project> update_project(Store& store, std::string_view id, const ProjectPatch& patch);
StoreResult<void> delete_project(Store& store, std::string_view id);

StoreResult<std::vector<Section>> list_sections(Store& store);
StoreResult<Section> add_section(Store& store, std::string_view project_id, std::string_view name);
StoreResult<void> delete_section(Store& store, std::string_view id);

} // namespace vantle::core
