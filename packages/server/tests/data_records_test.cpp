// Projects, sections, daily goals, notes, attachments, pictures, notifications and the sync answer over the
// real server.

#include "data_api.hpp"

namespace vantle::server::testing {
namespace {

class DataRecords : public DataApiTest {};

std::vector<std::string> names(const Json& list, const char* key = "name") {
    std::vector<std::string> out;
    for (const auto& item : list) {
        out.push_back(item[key]);
    }
    return out;
}

TEST_P(DataRecords, ProjectsAndSections) {
    auto a = sign_up("ann");
    auto zoo = a.create("/v1/projects", {{"name", " zoo "}, {"color", "#112233"}});
    EXPECT_EQ(zoo["name"], "zoo");
    EXPECT_EQ(zoo["isInbox"], false);
    EXPECT_EQ(zoo["archived"], false);
    EXPECT_EQ(zoo["role"], "owner");
    auto alpha = a.create("/v1/projects", {{"name", "Alpha"}, {"color", "#445566"}});
    auto fav = a.create("/v1/projects", {{"name", "Work"}, {"color", "#778899"}});
    ASSERT_EQ(a.patch("/v1/projects/" + fav["id"].get<std::string>(), {{"isFavorite", true}}).status, 200);
    // Inbox, favourites, then names byte-wise (upper case first).
    EXPECT_EQ(names(a.get("/v1/projects").json()),
              (std::vector<std::string>{"Inbox", "Work", "Alpha", "zoo"}));

    auto archived = a.patch("/v1/projects/" + alpha["id"].get<std::string>(), {{"archived", true}});
    ASSERT_EQ(archived.status, 200);
    EXPECT_EQ(archived.json()["color"], "#445566") << "only the named field changed";
    EXPECT_EQ(names(a.get("/v1/projects?archived=true").json()), (std::vector<std::string>{"Alpha"}));
    EXPECT_EQ(names(a.get("/v1/projects").json()), (std::vector<std::string>{"Inbox", "Work", "zoo"}));
    auto inbox_colour = a.patch("/v1/projects/" + a.inbox_id, {{"color", "#000000"}});
    EXPECT_EQ(inbox_colour.status, 200) << "the Inbox's colour may change";

    const std::string zoo_id = zoo["id"];
    auto first = a.create("/v1/projects/" + zoo_id + "/sections", {{"name", " Cages "}});
    auto second = a.create("/v1/projects/" + zoo_id + "/sections", {{"name", "Food"}});
    EXPECT_EQ(first["name"], "Cages");
    EXPECT_EQ(first["projectId"], zoo_id);
    EXPECT_EQ(first["position"], 1.0);
    EXPECT_EQ(second["position"], 2.0);
    auto renamed = a.patch("/v1/sections/" + second["id"].get<std::string>(), {{"name", "Feeding"}});
    EXPECT_EQ(renamed.json()["position"], 2.0);
    EXPECT_EQ(names(a.get("/v1/sections").json()), (std::vector<std::string>{"Cages", "Feeding"}));

    auto task = a.create("/v1/tasks", {{"title", "Feed"}, {"projectId", zoo_id}, {"sectionId", first["id"]}});
    EXPECT_EQ(a.del("/v1/sections/" + first["id"].get<std::string>()).status, 204);
    auto kept = a.get("/v1/tasks/" + task["id"].get<std::string>()).json();
    EXPECT_TRUE(kept["sectionId"].is_null()) << "its tasks stay in the project without a section";
    EXPECT_EQ(kept["projectId"], zoo_id);

    EXPECT_EQ(a.del("/v1/projects/" + zoo_id).status, 204);
    EXPECT_EQ(a.get("/v1/tasks/" + task["id"].get<std::string>()).status, 404) << "its tasks go too";
    EXPECT_TRUE(a.get("/v1/sections").json().empty());
    EXPECT_EQ(a.del("/v1/projects/" + zoo_id).status, 404);
}

TEST_P(DataRecords, GoalsAndChecks) {
    auto a = sign_up("ann");
    auto read = a.create("/v1/goals", {{"title", " Read "}, {"target", 5}});
    EXPECT_EQ(read["title"], "Read");
    EXPECT_EQ(read["kind"], "check");
    EXPECT_EQ(read["target"], 1) << "a check goal's target is 1";
    EXPECT_EQ(read["days"], 127);
    EXPECT_TRUE(read["remindAt"].is_null());
    EXPECT_EQ(read["position"], 1);
    EXPECT_EQ(read["archived"], false);
    auto water =
        a.create("/v1/goals",
                 {{"title", "Water"}, {"kind", "count"}, {"target", 0}, {"days", 31}, {"remindAt", "08:30"}});
    EXPECT_EQ(water["target"], 1) << "at least 1";
    EXPECT_EQ(water["position"], 2);
    const std::string water_id = water["id"];
    auto patched = a.patch("/v1/goals/" + water_id, {{"target", 8}});
    ASSERT_EQ(patched.status, 200);
    EXPECT_EQ(patched.json()["target"], 8);
    EXPECT_EQ(patched.json()["remindAt"], "08:30");

    const std::string checks = "/v1/goals/" + water_id + "/checks/";
    EXPECT_EQ(a.put(checks + "2030-01-01", {{"count", 3}}).status, 204);
    EXPECT_EQ(a.put(checks + "2030-01-01", {{"count", 5}}).status, 204);
    EXPECT_EQ(a.put(checks + "2030-01-02", {{"count", 2}}).status, 204);
    EXPECT_EQ(a.put(checks + "2030-01-02", {{"count", 0}}).status, 204);
    auto book = a.get("/v1/goals").json();
    EXPECT_EQ(book["goals"].size(), 2U);
    EXPECT_EQ(book["checks"],
              Json::parse(R"([{"goalId":")" + water_id + R"(","day":"2030-01-01","count":5}])"));

    EXPECT_EQ(a.del("/v1/goals/" + water_id).status, 204);
    book = a.get("/v1/goals").json();
    EXPECT_EQ(book["goals"].size(), 1U);
    EXPECT_TRUE(book["checks"].empty()) << "a goal's checks go with it";
}

TEST_P(DataRecords, Notes) {
    auto a = sign_up("ann");
    auto note = a.create("/v1/notes", {{"kind", "note"}, {"title", " Ideas "}, {"parentId", "ignored"}});
    EXPECT_EQ(note["title"], "Ideas");
    EXPECT_TRUE(note["parentId"].is_null()) << "only list items have a parent";
    EXPECT_EQ(note["body"], "");
    EXPECT_EQ(note["pinned"], false);
    EXPECT_EQ(note["position"], 1);
    auto list = a.create("/v1/notes", {{"kind", "list"}, {"title", "Groceries"}, {"area", "shopping"}});
    EXPECT_EQ(list["position"], 1) << "positions count per kind";
    const std::string list_id = list["id"];
    auto milk = a.create("/v1/notes", {{"kind", "item"}, {"parentId", list_id}, {"title", "Milk"}});
    a.create("/v1/notes", {{"kind", "item"}, {"parentId", list_id}, {"title", "Eggs"}});
    EXPECT_EQ(milk["parentId"], list_id);

    auto done = a.patch("/v1/notes/" + milk["id"].get<std::string>(), {{"achievedOn", "2030-01-01"}});
    ASSERT_EQ(done.status, 200);
    EXPECT_EQ(done.json()["achievedOn"], "2030-01-01");
    EXPECT_EQ(done.json()["title"], "Milk");

    EXPECT_EQ(a.del("/v1/notes/" + list_id).status, 204);
    EXPECT_EQ(names(a.get("/v1/notes").json(), "title"), (std::vector<std::string>{"Ideas"}))
        << "a list takes its items with it";
}

TEST_P(DataRecords, AttachmentsAndPictures) {
    auto a = sign_up("ann");
    auto task = a.create("/v1/tasks", {{"title", "Taxes"}});
    const std::string task_id = task["id"];
    const std::string content("%PDF-1.4\0binary\r\n--not-a-boundary", 33);
    auto up = a.send("POST", "/v1/tasks/" + task_id + "/attachments",
                     form_with_file("XyZ", "file", "../../etc/passwd report.pdf", "application/pdf", content),
                     "multipart/form-data; boundary=XyZ");
    ASSERT_EQ(up.status, 201) << up.body;
    auto att = up.json();
    EXPECT_EQ(att["name"], "../../etc/passwd report.pdf") << "the name is kept as data";
    EXPECT_EQ(att["mime"], "application/pdf");
    EXPECT_EQ(att["size"], content.size());
    EXPECT_EQ(att["uploaderId"], a.id);
    EXPECT_EQ(att["uploaderName"], "ann");
    EXPECT_EQ(a.get("/v1/tasks/" + task_id).json()["attachmentCount"], 1);
    EXPECT_EQ(a.get("/v1/tasks/" + task_id + "/attachments").json(), Json::array({att}));

    auto blob = a.get("/v1/attachments/" + att["id"].get<std::string>());
    ASSERT_EQ(blob.status, 200);
    EXPECT_EQ(blob.body, content);
    EXPECT_EQ(blob.header("content-type"), "application/pdf");
    EXPECT_TRUE(blob.header("content-disposition").starts_with("attachment;"))
        << blob.header("content-disposition");

    EXPECT_EQ(a.del("/v1/attachments/" + att["id"].get<std::string>()).status, 204);
    EXPECT_EQ(a.get("/v1/attachments/" + att["id"].get<std::string>()).status, 404);
    EXPECT_EQ(a.get("/v1/tasks/" + task_id).json()["attachmentCount"], 0);

    const std::string gif = std::string("GIF89a") + std::string(20, '\0');
    auto picture = a.send("POST", "/v1/images", gif, "application/octet-stream");
    ASSERT_EQ(picture.status, 201) << picture.body;
    const std::string url = picture.json()["url"];
    EXPECT_TRUE(url.starts_with("/v1/images/")) << url;
    EXPECT_EQ(url.size(), std::string("/v1/images/").size() + 36);
    auto shown = http_request(server->port(), "GET", url); // an <img> sends no token
    ASSERT_EQ(shown.status, 200);
    EXPECT_EQ(shown.body, gif);
    EXPECT_EQ(shown.header("content-type"), "image/gif") << "the type the bytes declare";
}

TEST_P(DataRecords, NotificationsStartEmpty) {
    auto a = sign_up("ann");
    auto list = a.get("/v1/notifications");
    ASSERT_EQ(list.status, 200);
    EXPECT_EQ(list.json(), Json::parse(R"({"items":[],"unread":0})"));
    EXPECT_EQ(a.post("/v1/notifications/read", {{"all", true}}).status, 204);
    EXPECT_EQ(a.post("/v1/notifications/read", {{"ids", {1, 2}}}).status, 204);
}

TEST_P(DataRecords, SyncHoldsEverythingOfTheAccountAndNothingElse) {
    auto a = sign_up("ann");
    auto b = sign_up("bob");
    auto project = a.create("/v1/projects", {{"name", "Home"}, {"color", "#112233"}});
    auto section =
        a.create("/v1/projects/" + project["id"].get<std::string>() + "/sections", {{"name", "S"}});
    auto task = a.create("/v1/tasks", {{"title", "T"}, {"projectId", project["id"]}});
    auto goal = a.create("/v1/goals", {{"title", "G"}});
    ASSERT_EQ(
        a.put("/v1/goals/" + goal["id"].get<std::string>() + "/checks/2030-01-01", {{"count", 1}}).status,
        204);
    auto note = a.create("/v1/notes", {{"kind", "dream"}, {"title", "N"}});
    b.create("/v1/tasks", {{"title", "Bob's task"}});
    b.create("/v1/projects", {{"name", "Bob's project"}, {"color", "#000000"}});
    b.create("/v1/goals", {{"title", "Bob's goal"}});
    b.create("/v1/notes", {{"kind", "note"}, {"title", "Bob's note"}});

    auto sync = a.get("/v1/sync");
    ASSERT_EQ(sync.status, 200);
    auto s = sync.json();
    EXPECT_EQ(s["tasks"], a.get("/v1/tasks").json());
    EXPECT_EQ(s["projects"], a.get("/v1/projects").json());
    EXPECT_EQ(s["sections"], a.get("/v1/sections").json());
    EXPECT_EQ(s["goals"], a.get("/v1/goals").json());
    EXPECT_EQ(s["notes"], a.get("/v1/notes").json());
    EXPECT_TRUE(s["settings"].is_object());
    EXPECT_EQ(s["tasks"].size(), 1U);
    EXPECT_EQ(s["projects"].size(), 2U);
    EXPECT_EQ(s["sections"].size(), 1U);
    EXPECT_EQ(s["goals"]["checks"].size(), 1U);
    EXPECT_EQ(s["notes"].size(), 1U);
    EXPECT_EQ(sync.body.find("Bob"), std::string::npos) << sync.body;
}

VANTLE_DATA_BACKENDS(DataRecords);

} // namespace
} // namespace vantle::server::testing
