// Malformed requests to the data endpoints: each answers a 4xx that names the field at fault and changes
// nothing.

#include "data_api.hpp"

namespace vantle::server::testing {
namespace {

// Sends bad requests to the data endpoints and checks the status, the error body and that the
// account's data stays as it was. The JSON endpoints share one table of cases, run one after
// another against the same records, with a snapshot from the sync endpoint taken before and
// compared after. Uploads have a test of their own, because their bodies are multipart forms or
// raw bytes. A case that was wrongly accepted would alter the records that later cases use, so the
// first failure is the one to look at.
class DataValidation : public DataApiTest {};

TEST_P(DataValidation, MalformedRequestsChangeNothing) {
    auto a = sign_up("ann");
    auto project = a.create("/v1/projects", {{"name", "Home"}, {"color", "#112233"}});
    const std::string project_id = project["id"];
    auto other = a.create("/v1/projects", {{"name", "Work"}, {"color", "#112233"}});
    // A real section, but in the other project. The case that uses it shows that a section id must
    // fit the task's project and not merely exist.
    auto foreign_section =
        a.create("/v1/projects/" + other["id"].get<std::string>() + "/sections", {{"name", "S"}});
    // The due date matters: the case that patches startDate to 2030-02-01 is refused because it
    // would fall after 2030-01-10. The patch itself holds a valid date, so the check has to look
    // at the stored task as well.
    auto task =
        a.create("/v1/tasks", {{"title", "Keep me"}, {"projectId", project_id}, {"dueDate", "2030-01-10"}});
    const std::string task_id = task["id"];
    auto goal = a.create("/v1/goals", {{"title", "Read"}, {"kind", "count"}, {"target", 3}});
    const std::string goal_id = goal["id"];
    auto note = a.create("/v1/notes", {{"kind", "list"}, {"title", "Groceries"}});
    const std::string note_id = note["id"];

    struct Case {
        const char* method;
        std::string target;
        std::string body;
        int status;
        const char* field; // the field named in the error, or "" when none
    };
    // An unknown id in a body is a 400 naming its field, while an unknown project in the path is a
    // 404 with no field. Dates are checked against the calendar: 2030-02-30 has the right shape
    // but no such day exists. The patch with priority 0 also carries a valid title, which must not
    // be saved, since a request is applied whole or not at all.
    const std::vector<Case> cases = {
        {"POST", "/v1/tasks", R"({"title":42})", 400, "title"},
        {"POST", "/v1/tasks", R"({})", 400, "title"},
        {"POST", "/v1/tasks", R"({"title":"   "})", 400, "title"},
        {"POST", "/v1/tasks", R"({"title":"x","priority":"high"})", 400, "priority"},
        {"POST", "/v1/tasks", R"({"title":"x","priority":7})", 400, "priority"},
        {"POST", "/v1/tasks", R"({"title":"x","priority":1.5})", 400, "priority"},
        {"POST", "/v1/tasks", R"({"title":"x","labels":"home"})", 400, "labels"},
        {"POST", "/v1/tasks", R"({"title":"x","labels":[1]})", 400, "labels"},
        {"POST", "/v1/tasks", R"({"title":"x","projectId":"no-such-project"})", 400, "projectId"},
        {"POST", "/v1/tasks", R"({"title":"x","parentId":"no-such-task"})", 400, "parentId"},
        {"POST", "/v1/tasks",
         R"({"title":"x","projectId":")" + project_id + R"(","sectionId":")" +
             foreign_section["id"].get<std::string>() + R"("})",
         400, "sectionId"},
        {"POST", "/v1/tasks", R"({"title":"x","recurrence":"FREQ=HOURLY"})", 400, "recurrence"},
        {"POST", "/v1/tasks", R"({"title":"x","recurrence":""})", 400, "recurrence"},
        {"POST", "/v1/tasks", R"({"title":"x","dueDate":"2030-02-30"})", 400, "dueDate"},
        {"POST", "/v1/tasks", R"({"title":"x","dueDate":"tomorrow"})", 400, "dueDate"},
        {"POST", "/v1/tasks", R"({"title":"x","remindAt":"2030-01-01 25:00"})", 400, "remindAt"},
        {"POST", "/v1/tasks", R"(["title"])", 400, ""},
        {"POST", "/v1/tasks", R"({"title":)", 400, ""},
        {"PATCH", "/v1/tasks/" + task_id, R"({"title":null})", 400, "title"},
        {"PATCH", "/v1/tasks/" + task_id, R"({"dueDate":"10/01/2030"})", 400, "dueDate"},
        {"PATCH", "/v1/tasks/" + task_id, R"({"startDate":"2030-02-01"})", 400, "startDate"},
        {"PATCH", "/v1/tasks/" + task_id, R"({"completedAt":"yesterday"})", 400, "completedAt"},
        {"PATCH", "/v1/tasks/" + task_id, R"({"recurrence":"every day"})", 400, "recurrence"},
        {"PATCH", "/v1/tasks/" + task_id, R"({"projectId":"nope"})", 400, "projectId"},
        {"PATCH", "/v1/tasks/" + task_id, R"({"projectId":null})", 400, "projectId"},
        {"PATCH", "/v1/tasks/" + task_id, R"({"priority":0,"title":"changed"})", 400, "priority"},
        {"POST", "/v1/projects", R"({"color":"#000000"})", 400, "name"},
        {"POST", "/v1/projects", R"({"name":"  ","color":"#000000"})", 400, "name"},
        {"POST", "/v1/projects", R"({"name":"x","icon":")" + std::string(41, 'i') + R"("})", 400, "icon"},
        {"PATCH", "/v1/projects/" + a.inbox_id, R"({"name":"Inbox"})", 400, "name"},
        {"PATCH", "/v1/projects/" + a.inbox_id, R"({"archived":true})", 400, "archived"},
        {"DELETE", "/v1/projects/" + a.inbox_id, "", 400, ""},
        {"PATCH", "/v1/projects/" + project_id, R"({"isFavorite":"yes"})", 400, "isFavorite"},
        {"POST", "/v1/projects/" + project_id + "/sections", R"({"name":""})", 400, "name"},
        {"POST", "/v1/projects/no-such-project/sections", R"({"name":"x"})", 404, ""},
        {"POST", "/v1/goals", R"({"title":"x","kind":"weekly"})", 400, "kind"},
        {"POST", "/v1/goals", R"({"title":"x","days":0})", 400, "days"},
        {"POST", "/v1/goals", R"({"title":"x","remindAt":"7am"})", 400, "remindAt"},
        {"PATCH", "/v1/goals/" + goal_id, R"({"target":"three"})", 400, "target"},
        {"PUT", "/v1/goals/" + goal_id + "/checks/2030-13-01", R"({"count":1})", 400, "day"},
        {"PUT", "/v1/goals/" + goal_id + "/checks/2030-01-01", R"({"count":"1"})", 400, "count"},
        {"POST", "/v1/notes", R"({"title":"no kind"})", 400, "kind"},
        {"POST", "/v1/notes", R"({"kind":"poem"})", 400, "kind"},
        {"POST", "/v1/notes", R"({"kind":"item","parentId":"no-such-list"})", 400, "parentId"},
        {"PATCH", "/v1/notes/" + note_id, R"({"pinned":1})", 400, "pinned"},
        {"PATCH", "/v1/notes/" + note_id, R"({"targetDate":"soon"})", 400, "targetDate"},
        {"POST", "/v1/notifications/read", R"({})", 400, "ids"},
        {"POST", "/v1/notifications/read", R"({"ids":["a"]})", 400, "ids"},
    };

    // Taken after the setup and before the first bad request, so the final comparison covers the
    // projects, tasks, goal and note made above.
    const Json before = a.get("/v1/sync").json();
    for (const auto& c : cases) {
        // Bodies are sent as raw text because some are not valid JSON and could not be built as a
        // Json value.
        auto r = a.send(c.method, c.target, c.body, "application/json");
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.target << " " << c.body << " → " << r.body;
        // With exceptions turned off, a body that is not JSON gives a discarded value, which fails
        // the object check below with the body printed instead of throwing out of the test.
        const auto body = Json::parse(r.body, nullptr, false);
        // Stops the test here, since the lookups below need an error object; a wrong status alone
        // lets the remaining cases run.
        ASSERT_TRUE(body.is_object() && body.contains("error")) << r.body;
        EXPECT_FALSE(body["error"]["message"].get<std::string>().empty());
        // Some requests have no single field to blame, such as truncated JSON, an array in place
        // of an object, or deleting the Inbox.
        if (*c.field != '\0') {
            EXPECT_TRUE(body["error"]["fields"].contains(c.field)) << c.body << " → " << r.body;
        }
    }
    EXPECT_EQ(a.get("/v1/sync").json(), before) << "no refused request changed anything";
}

TEST_P(DataValidation, FilesAndPictures) {
    auto a = sign_up("ann");
    auto task = a.create("/v1/tasks", {{"title", "Host"}});
    const std::string target = "/v1/tasks/" + task["id"].get<std::string>() + "/attachments";

    // The form is well formed, but its part is called "other", where the upload further down uses
    // "file".
    auto no_field = a.send("POST", target, form_with_file("bb", "other", "a.txt", "text/plain", "x"),
                           "multipart/form-data; boundary=bb");
    EXPECT_EQ(no_field.status, 400) << no_field.body;
    // The opening boundary is there, but neither a complete part nor the closing boundary follows.
    auto broken = a.send("POST", target, "--bb\r\nno end", "multipart/form-data; boundary=bb");
    EXPECT_EQ(broken.status, 400) << broken.body;
    // 10 << 20 is 10,485,760 bytes, so the file is 10,485,761: one byte over 10 MiB before the
    // form's own framing is added.
    auto too_big = a.send("POST", target,
                          form_with_file("bb", "file", "big.bin", "application/octet-stream",
                                         std::string((10U << 20U) + 1, 'x')),
                          "multipart/form-data; boundary=bb");
    EXPECT_EQ(too_big.status, 413);
    // Covers the three uploads above: none may leave an attachment behind, not even a partial one.
    EXPECT_TRUE(a.get(target).json().empty());

    // The bytes decide what a picture is, not the declared type.
    auto text_as_png = a.send("POST", "/v1/images", "<svg onload=alert(1)>", "image/png");
    EXPECT_EQ(text_as_png.status, 415) << text_as_png.body;
    // With no bytes there is nothing to recognise, so an empty body gets the same answer as an
    // unknown format, not a 400.
    auto empty = a.send("POST", "/v1/images", "", "image/png");
    EXPECT_EQ(empty.status, 415) << empty.body;
}

VANTLE_DATA_BACKENDS(DataValidation);

} // namespace
} // namespace vantle::server::testing
