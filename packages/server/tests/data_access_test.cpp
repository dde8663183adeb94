// One person's ids in another person's hands: every endpoint that takes an id answers 404 to the other
// account, for reading, changing and deleting, and the owner's data stays exactly as it was.

#include "data_api.hpp"

namespace vantle::server::testing {
namespace {

class DataAccess : public DataApiTest {};

// Everything user A can see, for comparing before and after.
Json snapshot(const Account& a, const std::string& task_id) {
    return {{"sync", a.get("/v1/sync").json()},
            {"archived", a.get("/v1/projects?archived=true").json()},
            {"attachments", a.get("/v1/tasks/" + task_id + "/attachments").json()}};
}

TEST_P(DataAccess, AnotherAccountsIdsAnswerNotFound) {
    auto a = sign_up("ann");
    auto b = sign_up("bob");

    auto project = a.create("/v1/projects", {{"name", "Private"}, {"color", "#112233"}});
    const std::string project_id = project["id"];
    auto section = a.create("/v1/projects/" + project_id + "/sections", {{"name", "Secret"}});
    auto task = a.create(
        "/v1/tasks",
        {{"title", "Diary"}, {"projectId", project_id}, {"recurrence", "daily"}, {"dueDate", "2030-01-01"}});
    const std::string task_id = task["id"];
    auto goal = a.create("/v1/goals", {{"title", "Read"}});
    auto note = a.create("/v1/notes", {{"kind", "note"}, {"title", "Mine"}});
    auto upload = a.send("POST", "/v1/tasks/" + task_id + "/attachments",
                         form_with_file("b0undary", "file", "plan.txt", "text/plain", "secret plan"),
                         "multipart/form-data; boundary=b0undary");
    ASSERT_EQ(upload.status, 201) << upload.body;
    const std::string attachment_id = upload.json()["id"];
    ASSERT_EQ(
        a.put("/v1/goals/" + goal["id"].get<std::string>() + "/checks/2030-01-01", {{"count", 1}}).status,
        204);

    const Json before = snapshot(a, task_id);

    struct Case {
        const char* method;
        std::string target;
        std::optional<Json> body;
    };
    const std::string goal_id = goal["id"];
    const std::string note_id = note["id"];
    const std::string section_id = section["id"];
    const std::vector<Case> cases = {
        {"GET", "/v1/tasks/" + task_id, {}},
        {"PATCH", "/v1/tasks/" + task_id,
         Json{{"title", "mine now"}, {"completedAt", "2030-01-01T10:00:00Z"}}},
        {"DELETE", "/v1/tasks/" + task_id, {}},
        {"GET", "/v1/tasks/" + task_id + "/attachments", {}},
        {"POST", "/v1/tasks/" + task_id + "/attachments", {}}, // the form is sent below
        {"GET", "/v1/attachments/" + attachment_id, {}},
        {"DELETE", "/v1/attachments/" + attachment_id, {}},
        {"PATCH", "/v1/projects/" + project_id, Json{{"name", "Taken"}, {"archived", true}}},
        {"DELETE", "/v1/projects/" + project_id, {}},
        {"PATCH", "/v1/projects/" + a.inbox_id, Json{{"color", "#000000"}}},
        {"DELETE", "/v1/projects/" + a.inbox_id, {}},
        {"POST", "/v1/projects/" + project_id + "/sections", Json{{"name", "Planted"}}},
        {"PATCH", "/v1/sections/" + section_id, Json{{"name", "Renamed"}}},
        {"DELETE", "/v1/sections/" + section_id, {}},
        {"PATCH", "/v1/goals/" + goal_id, Json{{"title", "Mine"}}},
        {"DELETE", "/v1/goals/" + goal_id, {}},
        {"PUT", "/v1/goals/" + goal_id + "/checks/2030-01-01", Json{{"count", 0}}},
        {"PATCH", "/v1/notes/" + note_id, Json{{"title", "Mine"}}},
        {"DELETE", "/v1/notes/" + note_id, {}},
    };
    for (const auto& c : cases) {
        HttpResponse r;
        if (c.method == std::string("POST") && c.target.ends_with("/attachments")) {
            r = b.send("POST", c.target, form_with_file("xx", "file", "x.txt", "text/plain", "x"),
                       "multipart/form-data; boundary=xx");
        } else {
            r = b.call(c.method, c.target, c.body);
        }
        EXPECT_EQ(r.status, 404) << c.method << " " << c.target << " → " << r.body;
        EXPECT_EQ(r.body.find("Diary"), std::string::npos) << "nothing of the owner's data leaks";
    }

    // References in bodies: B cannot hang records on A's project, section, parent task or list.
    const std::vector<std::pair<std::string, Json>> references = {
        {"/v1/tasks", {{"title", "x"}, {"projectId", project_id}}},
        {"/v1/tasks", {{"title", "x"}, {"sectionId", section_id}}},
        {"/v1/tasks", {{"title", "x"}, {"parentId", task_id}}},
        {"/v1/notes", {{"kind", "item"}, {"parentId", note_id}}},
    };
    for (const auto& [target, body] : references) {
        auto r = b.post(target, body);
        EXPECT_EQ(r.status, 400) << body.dump() << " → " << r.body;
    }

    EXPECT_EQ(snapshot(a, task_id), before) << "nothing of A's data changed";
    auto b_sync = b.get("/v1/sync").json();
    EXPECT_TRUE(b_sync["tasks"].empty()) << b_sync.dump();
    EXPECT_EQ(b_sync["projects"].size(), 1U) << "only B's own Inbox";
    EXPECT_TRUE(b_sync["notes"].empty());
    EXPECT_TRUE(b_sync["goals"]["goals"].empty());
}

TEST_P(DataAccess, SignInIsRequired) {
    for (const auto& [method, target] :
         std::vector<std::pair<std::string, std::string>>{{"GET", "/v1/tasks"},
                                                          {"POST", "/v1/tasks"},
                                                          {"GET", "/v1/sync"},
                                                          {"GET", "/v1/notes"},
                                                          {"GET", "/v1/notifications"}}) {
        auto r = http_request(server->port(), method, target, method == "POST" ? "{}" : "",
                              {{"Content-Type", "application/json"}});
        EXPECT_EQ(r.status, 401) << method << " " << target;
    }
}

VANTLE_DATA_BACKENDS(DataAccess);

} // namespace
} // namespace vantle::server::testing
