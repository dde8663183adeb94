#include "data/records.hpp"

namespace vantle::server {
namespace {

using Json = nlohmann::ordered_json;

Json or_null(const std::optional<std::string>& v) {
    return v ? Json(*v) : Json(nullptr);
}

} // namespace

Json to_json(const TaskRecord& t) {
    return Json{{"id", t.id},
                {"projectId", t.project_id},
                {"title", t.title},
                {"description", t.description},
                {"priority", t.priority},
                {"dueDate", or_null(t.due_date)},
                {"startDate", or_null(t.start_date)},
                {"labels", t.labels},
                {"completedAt", or_null(t.completed_at)},
                {"createdAt", t.created_at},
                {"updatedAt", t.updated_at},
                {"parentId", or_null(t.parent_id)},
                {"sectionId", or_null(t.section_id)},
                {"recurrence", or_null(t.recurrence)},
                {"remindAt", or_null(t.remind_at)},
                {"seriesId", or_null(t.series_id)},
                {"type", t.type},
                {"position", t.position},
                {"commentCount", t.comment_count},
                {"attachmentCount", t.attachment_count}};
}

Json to_json(const ProjectRecord& p) {
    Json out{{"id", p.id},
             {"name", p.name},
             {"color", p.color},
             {"isInbox", p.is_inbox},
             {"workspaceId", nullptr},
             {"role", "owner"},
             {"description", p.description},
             {"isFavorite", p.is_favorite},
             {"archived", p.archived}};
    if (p.icon) {
        out["icon"] = *p.icon;
    }
    return out;
}

Json to_json(const SectionRecord& s) {
    return Json{{"id", s.id}, {"projectId", s.project_id}, {"name", s.name}, {"position", s.position}};
}

Json to_json(const GoalRecord& g) {
    return Json{{"id", g.id},
                {"title", g.title},
                {"kind", g.kind},
                {"target", g.target},
                {"days", g.days},
                {"remindAt", or_null(g.remind_at)},
                {"position", g.position},
                {"archived", g.archived},
                {"createdAt", g.created_at},
                {"updatedAt", g.updated_at}};
}

Json to_json(const GoalCheckRecord& c) {
    return Json{{"goalId", c.goal_id}, {"day", c.day}, {"count", c.count}};
}

Json to_json(const NoteRecord& n) {
    return Json{{"id", n.id},
                {"kind", n.kind},
                {"parentId", or_null(n.parent_id)},
                {"title", n.title},
                {"body", n.body},
                {"cover", or_null(n.cover)},
                {"area", or_null(n.area)},
                {"targetDate", or_null(n.target_date)},
                {"achievedOn", or_null(n.achieved_on)},
                {"day", or_null(n.day)},
                {"pinned", n.pinned},
                {"position", n.position},
                {"archived", n.archived},
                {"createdAt", n.created_at},
                {"updatedAt", n.updated_at}};
}

Json to_json(const AttachmentRecord& a) {
    return Json{{"id", a.id},
                {"name", a.name},
                {"mime", a.mime},
                {"size", a.size},
                {"uploaderId", a.uploader_id},
                {"uploaderName", a.uploader_name},
                {"createdAt", a.created_at}};
}

} // namespace vantle::server
