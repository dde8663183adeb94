#include "data/task_ops.hpp"

#include "data/fields.hpp"
#include "data/now.hpp"
#include "data/project_repository.hpp"
#include "data/task_repository.hpp"
#include "tokens.hpp"
#include "vantle/rules/recur.hpp"
#include "vantle/rules/validate.hpp"

namespace vantle::server::task_ops {
namespace {

std::string canonical_rule(const std::string& text) {
    return checked_field("recurrence", vantle::rules::repeat_rule_text(text));
}

int checked_priority(std::int64_t p) {
    if (p < 1 || p > 4) {
        fail_field("priority", "priority must be 1-4");
    }
    return static_cast<int>(p);
}

// A section the owner has in that project.
void check_section(Connection& c, const std::string& owner, const std::string& section_id,
                   const std::string& project_id) {
    auto section = section_repository::find(c, owner, section_id);
    if (!section || section->project_id != project_id) {
        fail_field("sectionId", "section not found in that project");
    }
}

template <typename T> void assign_field(std::optional<T>& target, const Field<T>& field) {
    if (field.present) {
        target = field.value;
    }
}

// The next occurrence of a task that was just completed, added like any new task.
std::optional<TaskRecord> hand_off(Connection& c, const std::string& owner, const TaskRecord& task) {
    if (!task.completed_at || !task.recurrence) {
        return std::nullopt;
    }
    std::optional<std::string_view> due;
    if (task.due_date) {
        due = *task.due_date;
    }
    std::optional<std::string_view> remind;
    if (task.remind_at) {
        remind = *task.remind_at;
    }
    auto next = vantle::rules::hand_off({*task.completed_at, *task.recurrence, due, remind});
    if (!next) {
        return std::nullopt;
    }
    TaskRecord t;
    t.id = new_uuid();
    t.project_id = task.project_id;
    t.title = task.title;
    t.description = task.description;
    t.priority = task.priority;
    t.labels = task.labels;
    t.section_id = task.section_id;
    t.due_date = next->due_date;
    t.recurrence = next->rule;
    t.remind_at = next->remind_at;
    t.series_id = task.series_id.value_or(task.id);
    t.created_at = now_instant();
    t.updated_at = t.created_at;
    task_repository::insert(c, owner, t);
    return t;
}

} // namespace

std::string owned_project(Connection& c, const std::string& owner, const std::string& id) {
    if (id == "inbox") {
        if (auto inbox = project_repository::inbox_id(c, owner)) {
            return *inbox;
        }
    } else if (project_repository::find(c, owner, id)) {
        return id;
    }
    fail_field("projectId", "project not found");
}

TaskRecord create(Connection& c, const std::string& owner, const nlohmann::json& body) {
    Fields f(body);
    auto title = f.text("title");
    if (!title.present) {
        f.fail("title", "title is required");
    } else if (title.is_null()) {
        f.fail("title", "must be a string");
    }
    auto description = f.not_null("description", f.text("description"), "a string");
    auto priority = f.not_null("priority", f.integer("priority"), "a whole number");
    auto due = f.day("dueDate");
    auto start = f.day("startDate");
    auto labels = f.not_null("labels", f.strings("labels"), "an array of strings");
    auto project = f.text("projectId");
    auto parent = f.text("parentId");
    auto section = f.text("sectionId");
    auto recurrence = f.text("recurrence");
    auto remind = f.instant("remindAt");
    auto series = f.text("seriesId");
    auto position = f.not_null("position", f.number("position"), "a number");
    f.check();

    TaskRecord t;
    t.title = checked_field("title", vantle::rules::task_title(title.get()));
    t.description = description.value.value_or("");
    t.priority = checked_priority(priority.value.value_or(4));
    t.due_date = due.value;
    t.start_date = start.value;
    t.labels = labels.value.value_or(std::vector<std::string>{});
    t.remind_at = remind.value;
    t.series_id = series.value;
    t.position = position.value.value_or(0);
    if (recurrence.is_set()) {
        t.recurrence = canonical_rule(recurrence.get());
    }
    if (parent.is_set()) {
        auto p = task_repository::find(c, owner, parent.get());
        if (!p) {
            fail_field("parentId", "parent task not found");
        }
        if (p->parent_id) {
            fail_field("parentId", "sub-tasks can't have their own sub-tasks");
        }
        // Sub-tasks live in their parent's project, have no section of their own and never repeat.
        t.parent_id = p->id;
        t.project_id = p->project_id;
        t.recurrence.reset();
        t.series_id.reset();
    } else {
        t.project_id = owned_project(c, owner, project.value.value_or("inbox"));
        if (section.is_set()) {
            check_section(c, owner, section.get(), t.project_id);
            t.section_id = section.value;
        }
    }
    t.id = new_uuid();
    t.created_at = now_instant();
    t.updated_at = t.created_at;
    task_repository::insert(c, owner, t);
    return t;
}

Patched patch(Connection& c, const std::string& owner, const std::string& id, const nlohmann::json& body) {
    auto found = task_repository::find(c, owner, id);
    if (!found) {
        throw ApiException(api_error::not_found("Task not found."));
    }
    TaskRecord t = std::move(*found);
    const bool was_completed = t.completed_at.has_value();

    Fields f(body);
    auto title = f.not_null("title", f.text("title"), "a string");
    auto description = f.not_null("description", f.text("description"), "a string");
    auto priority = f.not_null("priority", f.integer("priority"), "a whole number");
    auto due = f.day("dueDate");
    auto start = f.day("startDate");
    auto labels = f.not_null("labels", f.strings("labels"), "an array of strings");
    auto project = f.not_null("projectId", f.text("projectId"), "a string");
    auto completed = f.instant("completedAt");
    auto section = f.text("sectionId");
    auto recurrence = f.text("recurrence");
    auto remind = f.instant("remindAt");
    auto position = f.not_null("position", f.number("position"), "a number");
    f.check();

    if (title.is_set()) {
        t.title = checked_field("title", vantle::rules::task_title(title.get()));
    }
    if (description.is_set()) {
        t.description = description.get();
    }
    if (priority.is_set()) {
        t.priority = checked_priority(priority.get());
    }
    assign_field(t.due_date, due);
    assign_field(t.start_date, start);
    std::optional<std::string_view> start_view;
    std::optional<std::string_view> due_view;
    if (t.start_date) {
        start_view = *t.start_date;
    }
    if (t.due_date) {
        due_view = *t.due_date;
    }
    checked_field("startDate", vantle::rules::start_and_due(start_view, due_view));
    if (labels.is_set()) {
        t.labels = labels.get();
    }
    if (project.is_set()) {
        std::string moved_to = owned_project(c, owner, project.get());
        // A section belongs to one project: moving without naming a new section leaves none.
        if (moved_to != t.project_id && !section.present) {
            t.section_id.reset();
        }
        t.project_id = std::move(moved_to);
    }
    assign_field(t.completed_at, completed);
    if (section.is_set()) {
        check_section(c, owner, section.get(), t.project_id);
    }
    assign_field(t.section_id, section);
    if (recurrence.present) {
        t.recurrence = recurrence.value ? std::optional(canonical_rule(recurrence.get())) : std::nullopt;
    }
    assign_field(t.remind_at, remind);
    if (position.is_set()) {
        t.position = position.get();
    }
    t.updated_at = now_instant();

    task_repository::update(c, owner, t);
    task_repository::move_children(c, owner, t.id, t.project_id);
    Patched out{t, std::nullopt};
    // A client that makes the next occurrence itself clears the rule in the same patch, so nothing doubles.
    if (!t.parent_id && !was_completed && t.completed_at && t.recurrence) {
        out.next = hand_off(c, owner, t);
    }
    return out;
}

} // namespace vantle::server::task_ops
