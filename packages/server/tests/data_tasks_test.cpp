// Tasks over the real server: creation with the record's defaults, changes that touch only what they name,
// the repeat hand-off, deletion with sub-tasks, search.

#include "data_api.hpp"

namespace vantle::server::testing {
namespace {

// Drives the task endpoints as a signed-up user, with each test parameterised by storage backend.
// The tests create tasks over HTTP, change them with patches, then read them back through single
// reads, lists or search, so an answer is checked against what was stored and not just against
// itself. Each test signs up its own account and counts or orders that account's whole task list,
// so a task added to a test shifts the expected sizes and orders further down.
class TasksApi : public DataApiTest {};

TEST_P(TasksApi, CreateReadListDelete) {
    auto a = sign_up("ann");
    // The padded title checks trimming, and the fields left out here let the lines below check
    // what the server fills in for them.
    auto task =
        a.create("/v1/tasks", {{"title", "  Pay rent  "}, {"dueDate", "2030-01-05"}, {"labels", {"home"}}});
    EXPECT_EQ(task["title"], "Pay rent");
    EXPECT_EQ(task["projectId"], a.inbox_id) << "no project means the Inbox";
    EXPECT_EQ(task["priority"], 4);
    EXPECT_EQ(task["description"], "");
    EXPECT_EQ(task["labels"], Json({"home"}));
    EXPECT_TRUE(task["completedAt"].is_null());
    EXPECT_TRUE(task["sectionId"].is_null());
    EXPECT_EQ(task["type"], "task");
    EXPECT_EQ(task["attachmentCount"], 0);
    // Equality holds only if both fields get one and the same clock reading at creation; two
    // separate readings could differ by a millisecond.
    EXPECT_EQ(task["createdAt"], task["updatedAt"]);
    EXPECT_EQ(task["createdAt"].get<std::string>().size(), 24U) << "YYYY-MM-DDTHH:MM:SS.mmmZ";

    const std::string id = task["id"];
    // The rule is one the server accepts on a top-level task, as the repeat test shows, so the
    // null below comes from having a parent and not from a bad rule.
    auto sub = a.create("/v1/tasks",
                        {{"title", "Find the bank details"}, {"parentId", id}, {"recurrence", "daily"}});
    EXPECT_EQ(sub["parentId"], id);
    EXPECT_TRUE(sub["recurrence"].is_null()) << "sub-tasks never repeat";
    // The parent named here is itself a sub-task, so this would be a second level of nesting. The
    // refused task is not stored, which the exact title list below relies on.
    auto nested = a.post("/v1/tasks", {{"title", "deeper"}, {"parentId", sub["id"]}});
    EXPECT_EQ(nested.status, 400) << nested.body;

    auto got = a.get("/v1/tasks/" + id);
    ASSERT_EQ(got.status, 200);
    EXPECT_EQ(got.json(), task);

    // List order: open before completed, dated before undated, by date, then priority.
    a.create("/v1/tasks", {{"title", "undated"}});
    a.create("/v1/tasks", {{"title", "same day, p1"}, {"dueDate", "2030-01-05"}, {"priority", 1}});
    a.create("/v1/tasks", {{"title", "earlier"}, {"dueDate", "2029-12-31"}, {"priority", 4}});
    // This has the oldest due date of all, so it would be listed first if the date counted before
    // completion.
    auto done = a.create("/v1/tasks", {{"title", "done"}, {"dueDate", "2020-01-01"}});
    ASSERT_EQ(a.patch("/v1/tasks/" + done["id"].get<std::string>(), {{"completedAt", "2024-05-01T10:00:00Z"}})
                  .status,
              200);
    std::vector<std::string> titles;
    for (const auto& t : a.get("/v1/tasks").json()) {
        titles.push_back(t["title"]);
    }
    // 2029-12-31 comes first, then the two tasks of 2030-01-05 with priority 1 ahead of the
    // default 4. The sub-task and "undated" have neither a date nor a priority of their own, and
    // stand in the order they were created. The completed task is last in spite of its 2020 date.
    EXPECT_EQ(titles, (std::vector<std::string>{"earlier", "same day, p1", "Pay rent",
                                                "Find the bank details", "undated", "done"}));

    EXPECT_EQ(a.del("/v1/tasks/" + id).status, 204);
    EXPECT_EQ(a.get("/v1/tasks/" + id).status, 404);
    EXPECT_EQ(a.get("/v1/tasks/" + sub["id"].get<std::string>()).status, 404)
        << "sub-tasks go with their parent";
    EXPECT_EQ(a.del("/v1/tasks/" + id).status, 404);
    // Six tasks were stored; the parent and its sub-task are gone, which leaves four.
    EXPECT_EQ(a.get("/v1/tasks").json().size(), 4U);
}

TEST_P(TasksApi, PatchChangesOnlyTheNamedFields) {
    auto a = sign_up("ann");
    auto project = a.create("/v1/projects", {{"name", "Home"}, {"color", "#112233"}});
    const std::string project_id = project["id"];
    auto section = a.create("/v1/projects/" + project_id + "/sections", {{"name", "Kitchen"}});
    // Nearly every field gets a value that differs from its default, so a patch that wrongly reset
    // a field it did not name would show up in the comparison below.
    auto task = a.create("/v1/tasks", {{"title", "Fix tap"},
                                       {"description", "washer"},
                                       {"priority", 2},
                                       {"dueDate", "2030-02-01"},
                                       {"startDate", "2030-01-20"},
                                       {"labels", {"diy"}},
                                       {"projectId", project_id},
                                       {"sectionId", section["id"]},
                                       {"remindAt", "2030-02-01T08:00:00.000Z"},
                                       {"recurrence", "FREQ=WEEKLY"}});
    const std::string id = task["id"];

    struct Case {
        Json patch;
        const char* field;
        Json expected;
    };
    // The cases run in order on one task, so each starts from the result of the one before. Some
    // answers are normalised: a weekly rule with interval 2 reads back as "biweekly", and 09:30 at
    // +01:00 reads back as 08:30 UTC. A null clears a field, while a field left out keeps its
    // value.
    const std::vector<Case> cases = {
        {{{"title", " Fix the tap "}}, "title", "Fix the tap"},
        {{{"description", "new washer"}}, "description", "new washer"},
        {{{"priority", 1}}, "priority", 1},
        {{{"dueDate", nullptr}}, "dueDate", nullptr},
        {{{"labels", Json::array()}}, "labels", Json::array()},
        {{{"sectionId", nullptr}}, "sectionId", nullptr},
        {{{"recurrence", "FREQ=WEEKLY;INTERVAL=2"}}, "recurrence", "biweekly"},
        {{{"remindAt", "2030-02-01T09:30:00+01:00"}}, "remindAt", "2030-02-01T08:30:00.000Z"},
        {{{"position", 2048}}, "position", 2048.0},
    };
    Json before = a.get("/v1/tasks/" + id).json();
    for (const auto& c : cases) {
        auto r = a.patch("/v1/tasks/" + id, c.patch);
        ASSERT_EQ(r.status, 200) << c.patch.dump() << " → " << r.body;
        Json after = r.json();
        EXPECT_EQ(after[c.field], c.expected) << c.patch.dump();
        // Timestamps have a fixed width, so comparing them as text compares them as times. Equal
        // is allowed because two patches can fall within the same millisecond.
        EXPECT_GE(after["updatedAt"].get<std::string>(), before["updatedAt"].get<std::string>());
        // Everything else is as it was.
        Json expected = before;
        // The expected record is the previous one with just the patched field and the new update
        // time replaced, so the full comparison catches a side effect on any other field.
        expected[c.field] = c.expected;
        expected["updatedAt"] = after["updatedAt"];
        EXPECT_EQ(after, expected) << c.patch.dump();
        EXPECT_EQ(a.get("/v1/tasks/" + id).json(), after) << "the answer is what was stored";
        before = after;
    }
}

TEST_P(TasksApi, MovingATaskTakesItsSubTasksAndLeavesItsSection) {
    auto a = sign_up("ann");
    auto home = a.create("/v1/projects", {{"name", "Home"}, {"color", "#112233"}});
    auto work = a.create("/v1/projects", {{"name", "Work"}, {"color", "#445566"}});
    auto section = a.create("/v1/projects/" + home["id"].get<std::string>() + "/sections", {{"name", "Now"}});
    auto task =
        a.create("/v1/tasks", {{"title", "Plan"}, {"projectId", home["id"]}, {"sectionId", section["id"]}});
    const std::string id = task["id"];
    // No project is named; the sub-task takes the one of its parent.
    auto sub = a.create("/v1/tasks", {{"title", "Step"}, {"parentId", id}});
    EXPECT_EQ(sub["projectId"], home["id"]);

    // Only the project is named, yet the section must change too: this is the exception to the
    // rule that a patch leaves other fields alone.
    auto moved = a.patch("/v1/tasks/" + id, {{"projectId", work["id"]}}).json();
    EXPECT_EQ(moved["projectId"], work["id"]);
    EXPECT_TRUE(moved["sectionId"].is_null()) << "a section belongs to the project left behind";
    EXPECT_EQ(a.get("/v1/tasks/" + sub["id"].get<std::string>()).json()["projectId"], work["id"]);
}

// Completing a repeating top-level task makes exactly one next occurrence; a client that makes the next
// occurrence itself clears the rule in the same patch, and then the server makes none.
TEST_P(TasksApi, RepeatHandOff) {
    auto a = sign_up("ann");
    auto task = a.create("/v1/tasks", {{"title", "Water plants"},
                                       {"dueDate", "2030-03-04"},
                                       {"recurrence", "FREQ=DAILY;INTERVAL=2"},
                                       {"priority", 2},
                                       {"labels", {"garden"}}});
    const std::string id = task["id"];
    auto done = a.patch("/v1/tasks/" + id, {{"completedAt", "2030-03-04T09:00:00.000Z"}});
    ASSERT_EQ(done.status, 200) << done.body;
    EXPECT_EQ(done.json()["recurrence"], "FREQ=DAILY;INTERVAL=2") << "the completed task keeps its rule";

    auto tasks = a.get("/v1/tasks").json();
    ASSERT_EQ(tasks.size(), 2U) << tasks.dump();
    // Picks the task that is not the completed one by id, so the check does not depend on list
    // order.
    const Json& next = tasks[0]["id"] == id ? tasks[1] : tasks[0];
    // An interval of 2 days from the due date 2030-03-04 gives 2030-03-06.
    EXPECT_EQ(next["dueDate"], "2030-03-06");
    EXPECT_EQ(next["title"], "Water plants");
    EXPECT_EQ(next["priority"], 2);
    EXPECT_EQ(next["labels"], Json({"garden"}));
    EXPECT_EQ(next["recurrence"], "FREQ=DAILY;INTERVAL=2");
    // The new occurrence points back to the first task of the series by its id.
    EXPECT_EQ(next["seriesId"], id);
    EXPECT_TRUE(next["completedAt"].is_null());

    // Completing it again while completed changes nothing more.
    ASSERT_EQ(a.patch("/v1/tasks/" + id, {{"completedAt", "2030-03-05T09:00:00.000Z"}}).status, 200);
    EXPECT_EQ(a.get("/v1/tasks").json().size(), 2U);

    // The synced client's patch: completion with the rule cleared.
    auto other =
        a.create("/v1/tasks", {{"title", "Stretch"}, {"dueDate", "2030-03-04"}, {"recurrence", "daily"}});
    auto client_done = a.patch("/v1/tasks/" + other["id"].get<std::string>(),
                               {{"completedAt", "2030-03-04T09:00:00.000Z"}, {"recurrence", nullptr}});
    ASSERT_EQ(client_done.status, 200) << client_done.body;
    EXPECT_TRUE(client_done.json()["recurrence"].is_null());
    EXPECT_EQ(a.get("/v1/tasks").json().size(), 3U) << "no second next occurrence";

    // A series that has run out makes none.
    auto last = a.create(
        "/v1/tasks", {{"title", "Last"}, {"dueDate", "2030-03-04"}, {"recurrence", "FREQ=DAILY;COUNT=1"}});
    ASSERT_EQ(
        a.patch("/v1/tasks/" + last["id"].get<std::string>(), {{"completedAt", "2030-03-04T09:00:00.000Z"}})
            .status,
        200);
    // COUNT=1 is used up by this very task, so the total grows only from 3 to 4, by the task
    // itself.
    EXPECT_EQ(a.get("/v1/tasks").json().size(), 4U);
}

TEST_P(TasksApi, Search) {
    auto a = sign_up("ann");
    auto project = a.create("/v1/projects", {{"name", "My Project"}, {"color", "#112233"}});
    a.create("/v1/tasks", {{"title", "Buy milk"}, {"labels", {"home"}}});
    a.create("/v1/tasks", {{"title", "Walk"}, {"description", "with MILK money"}, {"labels", {"homework"}}});
    a.create("/v1/tasks", {{"title", "Report"}, {"projectId", project["id"]}});

    // The query goes into the URL as given, so callers must percent-encode it; a bare # would
    // start a fragment and never reach the server. Titles are sorted because the order of results
    // is not under test.
    auto titles = [&](const std::string& q) {
        std::vector<std::string> out;
        for (const auto& t : a.get("/v1/search?q=" + q).json()) {
            out.push_back(t["title"]);
        }
        std::ranges::sort(out);
        return out;
    };
    // Surrounding spaces and letter case are ignored, and the second hit comes from the
    // description alone.
    EXPECT_EQ(titles("%20Milk%20"), (std::vector<std::string>{"Buy milk", "Walk"}));
    // %23 is #, which searches labels by whole name: "homework" on the other task must not match
    // "Home".
    EXPECT_EQ(titles("%23Home"), (std::vector<std::string>{"Buy milk"}));
    // %40 is @, which searches by project name, with an underscore standing for the space in "My
    // Project". "Report" has none of these words itself.
    EXPECT_EQ(titles("%40my_project"), (std::vector<std::string>{"Report"}));
    EXPECT_EQ(titles("nothing"), (std::vector<std::string>{}));
}

VANTLE_DATA_BACKENDS(TasksApi);

} // namespace
} // namespace vantle::server::testing
