/*
 * Checks the rules for tasks, projects and sections by sending commands to a store on disk and
 * comparing the replies with what the lists show afterwards. The helpers project, update and
 * update_fails wrap single commands, while raw reaches the database file directly for setups that
 * no command offers. Many tests are sequences in which a step relies on the rows left by the one
 * before. The repeat tests also rely on the list order: open tasks come before completed ones, so
 * index 0 is the new occurrence once its original is done.
 */
#include "test_support.hpp"

#include "vantle/core/clock.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

using vantle::test::CoreFixture;
using Json = nlohmann::ordered_json;

namespace {

// Keeps the order of the list, which is what the ordering test compares. The search test sorts the
// result itself.
std::vector<std::string> titles(const Json& list) {
    std::vector<std::string> out;
    for (const auto& t : list) {
        out.push_back(t["title"]);
    }
    return out;
}

// The ids of a list, sorted: which tasks are there, whatever their order.
std::vector<std::string> ids(const Json& list) {
    std::vector<std::string> out;
    for (const auto& t : list) {
        out.push_back(t["id"]);
    }
    std::sort(out.begin(), out.end());
    return out;
}

class Operations : public CoreFixture {
protected:
    std::string project(const std::string& name) {
        return ok("add_project", {{"name", name}, {"color", "#fff"}})["id"];
    }
    Json update(const std::string& id, Json patch) {
        // The reply is the task after the patch. When a completion created a next occurrence, it
        // also carries nextOccurrenceId.
        return ok("update_task", {{"id", id}, {"patch", std::move(patch)}});
    }
    std::string update_fails(const std::string& id, Json patch) {
        return fails("update_task", {{"id", id}, {"patch", std::move(patch)}});
    }
    // Runs SQL straight on the file, as a test fixture.
    void raw(const std::string& sql) {
        // Opens a connection of its own beside the store's, so a change made here is seen by the
        // commands that follow.
        sqlite3* db = nullptr;
        sqlite3_open(paths.store_file().c_str(), &db);
        char* err = nullptr;
        // The message is set only on failure, hence the guard. sqlite3_free accepts null, so no
        // check is needed before freeing it.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }
};

} // namespace

TEST_F(Operations, ListOrder) {
    add({{"title", "done today"}, {"dueDate", "2025-03-01"}, {"priority", 1}});
    // The task is the only one so far, so index 0 is sure to be it.
    update(ok("list_tasks")[0]["id"], {{"completedAt", "2025-03-01T10:00:00.000Z"}});
    add({{"title", "no date p1"}, {"priority", 1}});
    add({{"title", "later p4"}, {"dueDate", "2025-03-05"}});
    add({{"title", "same day p2"}, {"dueDate", "2025-03-02"}, {"priority", 2}});
    add({{"title", "same day p1"}, {"dueDate", "2025-03-02"}, {"priority", 1}});
    add({{"title", "same day p1 second"}, {"dueDate", "2025-03-02"}, {"priority", 1}});
    // Four keys decide, in this order: open before completed, due date with undated tasks last,
    // priority, then order of creation. "done today" has the earliest date and priority 1 but
    // still comes last, and "no date p1" comes after "later p4" because the date counts before the
    // priority.
    EXPECT_EQ(titles(ok("list_tasks")),
              (std::vector<std::string>{"same day p1", "same day p1 second", "same day p2", "later p4",
                                        "no date p1", "done today"}));
}

TEST_F(Operations, Search) {
    std::string mine = project("My Project");
    std::string gone = project("Gone");
    add({{"title", "Buy milk"}});
    add({{"title", "Call"}, {"description", "about MILK prices"}});
    add({{"title", "Home chores"}, {"labels", {"Home"}}});
    add({{"title", "Homework"}, {"labels", {"homework"}}});
    add({{"title", "Empty label"}, {"labels", {""}}});
    add({{"title", "Plan"}, {"projectId", mine}});
    add({{"title", "Ünïcode ÉCOLE"}});
    add({{"title", "In gone"}, {"projectId", gone}});
    // Takes the project's task with it: "In gone" is missing even from the empty query, which
    // lists all remaining tasks.
    ok("delete_project", {{"id", gone}});

    struct Case {
        const char* query;
        std::vector<std::string> expected;
    };
    // Plain text is trimmed and matched without regard to case in title and description, also
    // beyond ASCII, as école finds ÉCOLE. After # the whole label must match, so Home does not
    // find homework, and a bare # finds the empty label. After @ a project name matches with
    // space, hyphen and underscore treated alike, so "my_project" and "MY-PROJECT" both find "My
    // Project", while a bare @ finds nothing.
    for (const Case& c : std::vector<Case>{
             {"  Milk  ", {"Buy milk", "Call"}},
             {"#Home", {"Home chores"}},
             {"#", {"Empty label"}},
             {"@my_project", {"Plan"}},
             {"@ MY-PROJECT ", {"Plan"}},
             {"@", {}},
             {"@gone", {}},
             {"école", {"Ünïcode ÉCOLE"}},
             {"", {"Buy milk", "Call", "Home chores", "Homework", "Empty label", "Plan", "Ünïcode ÉCOLE"}},
         }) {
        auto found = titles(ok("search_tasks", {{"query", c.query}}));
        // Both sides are sorted because only membership matters here. The order has its own test.
        std::sort(found.begin(), found.end());
        auto want = c.expected;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(found, want) << "query: " << c.query;
    }
}

TEST_F(Operations, SubTasks) {
    std::string p = project("P");
    std::string other = project("Other");
    std::string section = ok("add_section", {{"projectId", p}, {"name", "S"}})["id"];
    auto parent = add({{"title", "parent"}, {"projectId", p}, {"sectionId", section}});
    // Asks for a different project and for a repeat rule. The parent's project and section win,
    // and the rule and series are dropped without an error.
    auto child = add({{"title", "child"},
                      {"projectId", other},
                      {"parentId", parent["id"]},
                      {"recurrence", "daily"},
                      {"seriesId", "s"}});
    EXPECT_EQ(child["projectId"], p);
    EXPECT_EQ(child["sectionId"], section);
    EXPECT_TRUE(child["recurrence"].is_null() && child["seriesId"].is_null()) << "sub-tasks never repeat";

    // Nesting stops at one level: a task that has a parent can't be a parent.
    EXPECT_EQ(fails("add_task", {{"input", {{"title", "grandchild"}, {"parentId", child["id"]}}}}),
              "sub-tasks can't have their own sub-tasks");
    EXPECT_EQ(fails("add_task", {{"input", {{"title", "orphan"}, {"parentId", "missing"}}}}),
              "parent task not found");

    // Moving only the sub-task holds until the parent is next updated.
    EXPECT_EQ(update(child["id"], {{"projectId", other}})["projectId"], other);
    // The patch touches just the title, yet it brings the child back from the other project: any
    // update of a parent passes its project on to its sub-tasks.
    update(parent["id"], {{"title", "parent renamed"}});
    auto list = ok("list_tasks");
    for (const auto& t : list) {
        EXPECT_EQ(t["projectId"], p) << t["title"];
    }
    // Moving the parent moves its sub-tasks.
    update(parent["id"], {{"projectId", other}});
    for (const auto& t : ok("list_tasks")) {
        EXPECT_EQ(t["projectId"], other) << t["title"];
    }

    ok("delete_task", {{"id", parent["id"]}});
    // Both rows are gone after one delete, so the same id is now unknown to delete_task and can't
    // serve as a parent either.
    EXPECT_EQ(ok("list_tasks").size(), 0u) << "deleting a task deletes its sub-tasks";
    EXPECT_EQ(fails("delete_task", {{"id", parent["id"]}}),
              "task " + std::string(parent["id"]) + " not found");
    EXPECT_EQ(fails("add_task", {{"input", {{"title", "x"}, {"parentId", parent["id"]}}}}),
              "parent task not found");
}

TEST_F(Operations, StartAfterDueBlocksUpdatesUntilMended) {
    // Adding accepts a start after the due date. The rule is enforced on updates, and there on the
    // task as it would be after the patch, so even a change of title is refused while the stored
    // dates conflict.
    auto t = add({{"title", "x"}, {"startDate", "2025-03-10"}, {"dueDate", "2025-03-01"}});
    std::string id = t["id"];
    EXPECT_EQ(update_fails(id, {{"title", "y"}}), "the start must be on or before the due date");
    EXPECT_EQ(ok("list_tasks")[0]["title"], "x") << "a refused patch writes nothing";
    // Succeeds because the same patch clears the due date, which leaves nothing to compare the
    // start with.
    EXPECT_EQ(update(id, {{"title", "y"}, {"dueDate", nullptr}})["title"], "y");
    // The start is still March 10. A due date of the 9th is refused, and the 10th passes because
    // both may fall on the same day.
    EXPECT_EQ(update_fails(id, {{"dueDate", "2025-03-09"}}), "the start must be on or before the due date");
    EXPECT_EQ(update(id, {{"dueDate", "2025-03-10"}})["dueDate"], "2025-03-10");
}

TEST_F(Operations, PatchKeepsClearsAndSets) {
    auto t = add({{"title", "x"},
                  {"dueDate", "2025-03-01"},
                  {"remindAt", "2025-03-01T08:00:00.000Z"},
                  {"labels", {"a"}},
                  {"description", "d"}});
    std::string id = t["id"];
    // An empty patch is valid and must leave these fields as they were. A key that is left out
    // means keep, which differs from a key set to null.
    auto same = update(id, Json::object());
    for (const char* key :
         {"title", "description", "priority", "dueDate", "labels", "remindAt", "createdAt"}) {
        EXPECT_EQ(same[key], t[key]) << key;
    }
    // Equal stamps are allowed, as both writes may fall in the same instant. Timestamps of one
    // fixed format sort as text in the order of time.
    EXPECT_GE(std::string(same["updatedAt"]), std::string(t["updatedAt"]));

    // Null is accepted for all four fields but acts on two: the due date and the reminder are
    // cleared, while title and labels keep their values.
    auto cleared =
        update(id, {{"dueDate", nullptr}, {"title", nullptr}, {"labels", nullptr}, {"remindAt", nullptr}});
    EXPECT_TRUE(cleared["dueDate"].is_null());
    EXPECT_TRUE(cleared["remindAt"].is_null());
    EXPECT_EQ(cleared["title"], "x") << "null keeps a field that cannot be cleared";
    EXPECT_EQ(cleared["labels"], Json::array({"a"}));
    EXPECT_EQ(ok("list_tasks")[0], cleared) << "the answer matches what was stored";

    EXPECT_EQ(update_fails(id, {{"title", "  "}}), "title is required");
    EXPECT_EQ(update_fails(id, {{"priority", 0}}), "priority must be 1-4");
    // The word form of a rule depends on case: "daily" is accepted in other tests, "Daily" is not.
    // The FREQ form below may be written in lower case.
    EXPECT_EQ(update_fails(id, {{"recurrence", "Daily"}}), "unknown repeat rule");
    // The rule is stored in one normal form: outer spaces dropped, letters in upper case and
    // weekdays in week order, so fr,mo becomes MO,FR.
    EXPECT_EQ(update(id, {{"recurrence", " freq=weekly;byday=fr,mo "}})["recurrence"],
              "FREQ=WEEKLY;BYDAY=MO,FR");
    EXPECT_EQ(update_fails("nope", Json::object()), "task nope not found");
}

TEST_F(Operations, AddChecks) {
    EXPECT_EQ(fails("add_task", {{"input", {{"title", "   "}}}}), "title is required");
    EXPECT_EQ(fails("add_task", {{"input", {{"title", "x"}, {"priority", 5}}}}), "priority must be 1-4");
    // The trailing semicolon leaves an empty part, which is enough to refuse the rule.
    EXPECT_EQ(fails("add_task", {{"input", {{"title", "x"}, {"recurrence", "FREQ=DAILY;"}}}}),
              "unknown repeat rule");
    // A long rule that has a short name is stored under that name, here weekly with interval 2 as
    // biweekly.
    EXPECT_EQ(add({{"title", "x"}, {"recurrence", "FREQ=WEEKLY;INTERVAL=2"}})["recurrence"], "biweekly");
    // Only the task just added is there, so the three refusals above wrote nothing.
    EXPECT_EQ(ok("list_tasks").size(), 1u);
    // Titles lose GLib's spaces at the ends; vertical tab and next line, which repeat rules also drop, stay.
    EXPECT_EQ(add({{"title", "\u3000\tPay rent\u00A0\n"}})["title"], "Pay rent");
    EXPECT_EQ(add({{"title", "\vPay\u0085"}})["title"], "\vPay\u0085");
}

TEST_F(Operations, CompletingARepeatingTaskAddsTheNextOccurrence) {
    auto t = add({{"title", "Water plants"},
                  {"dueDate", "2025-03-10"},
                  {"recurrence", "FREQ=DAILY;COUNT=2"},
                  {"priority", 2},
                  {"labels", {"home"}}});
    std::string id = t["id"];
    auto done = update(id, {{"completedAt", "2025-03-10T15:00:00.000Z"}});
    EXPECT_EQ(done["recurrence"], "FREQ=DAILY;COUNT=2") << "the completed task keeps its rule";

    auto list = ok("list_tasks");
    ASSERT_EQ(list.size(), 2u);
    // The open occurrence is listed before the completed task.
    const auto& next = list[0];
    EXPECT_EQ(next["dueDate"], "2025-03-11");
    // The copy counts down from 2 to 1, while the completed task keeps its 2. The due date moves
    // on by one day, and the series is named after the first task's id, since that task had no
    // series of its own.
    EXPECT_EQ(next["recurrence"], "FREQ=DAILY;COUNT=1");
    EXPECT_EQ(next["seriesId"], id);
    EXPECT_EQ(next["priority"], 2);
    EXPECT_EQ(next["labels"], Json::array({"home"}));
    EXPECT_TRUE(next["completedAt"].is_null());

    // COUNT 1 was the last one.
    update(next["id"], {{"completedAt", "2025-03-11T15:00:00.000Z"}});
    // Still two rows: the occurrence carried COUNT=1, so completing it added nothing.
    EXPECT_EQ(ok("list_tasks").size(), 2u);

    // Reopening and completing again makes one more occurrence each time.
    update(id, {{"completedAt", nullptr}});
    update(id, {{"completedAt", "2025-03-12T15:00:00.000Z"}});
    EXPECT_EQ(ok("list_tasks").size(), 3u);
}

TEST_F(Operations, UndoOfACompletionTakesBackItsUntouchedOccurrence) {
    auto t = add({{"title", "Water plants"}, {"dueDate", "2025-03-10"}, {"recurrence", "daily"}});
    std::string id = t["id"];
    auto done = update(id, {{"completedAt", "2025-03-10T15:00:00.000Z"}});
    auto open = ok("list_tasks")[0];
    ASSERT_TRUE(open["completedAt"].is_null());
    EXPECT_EQ(done["nextOccurrenceId"], open["id"]) << "the completion names the occurrence it made";

    // Uses ok directly because dropOccurrenceId stands beside the patch and not inside it, where
    // update could not put it.
    ok("update_task", {{"id", id}, {"patch", {{"completedAt", nullptr}}}, {"dropOccurrenceId", open["id"]}});
    auto list = ok("list_tasks");
    ASSERT_EQ(list.size(), 1u) << "one open task, as before the completion";
    EXPECT_EQ(list[0]["id"], id);
    EXPECT_TRUE(list[0]["completedAt"].is_null());

    // Completing it again schedules exactly one next occurrence.
    update(id, {{"completedAt", "2025-03-10T16:00:00.000Z"}});
    // One open task plus one new occurrence makes two. Three would mean that the dropped
    // occurrence had come back or was never deleted.
    EXPECT_EQ(ok("list_tasks").size(), 2u);

    // Changes that made no occurrence answer the task alone, as replies always were.
    EXPECT_FALSE(update(id, {{"title", "Water the plants"}}).contains("nextOccurrenceId"));
    auto plain = add({{"title", "once"}});
    EXPECT_FALSE(
        update(plain["id"], {{"completedAt", "2025-03-10T15:00:00.000Z"}}).contains("nextOccurrenceId"));
    auto last = add({{"title", "last"}, {"dueDate", "2025-03-10"}, {"recurrence", "FREQ=DAILY;COUNT=1"}});
    EXPECT_FALSE(
        update(last["id"], {{"completedAt", "2025-03-10T15:00:00.000Z"}}).contains("nextOccurrenceId"));
}

TEST_F(Operations, UndoOfACompletionLeavesAnOccurrenceSomeoneUsed) {
    // Waits until the clock has moved past `stamp`, so a change shows in updatedAt.
    auto after = [](const Json& stamp) {
        // Without the wait an edit could get the same stamp as the creation, and the occurrence
        // would then look untouched.
        while (vantle::core::now_timestamp() <= stamp.get<std::string>()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    struct Case {
        const char* name;
        // Acts on the occurrence; answers the id the undo names.
        std::function<std::string(const Json& next)> touch;
        // By default the patch reopens the completed task. The last case replaces it with a change
        // of title, to show that naming an occurrence has no effect unless the task is reopened.
        Json patch = {{"completedAt", nullptr}};
    };
    for (const Case& c : std::vector<Case>{
             {"edited",
              [&](const Json& next) -> std::string {
                  after(next["createdAt"]);
                  update(next["id"], {{"title", "Water the ferns"}});
                  return next["id"];
              }},
             {"completed",
              [&](const Json& next) -> std::string {
                  after(next["createdAt"]);
                  update(next["id"], {{"completedAt", "2025-03-11T15:00:00.000Z"}});
                  return next["id"];
              }},
             {"given a sub-task",
              [&](const Json& next) -> std::string {
                  // No wait is needed, since this case rests on the occurrence having a sub-task
                  // and not on a later timestamp.
                  add({{"title", "buy a can"}, {"parentId", next["id"]}});
                  return next["id"];
              }},
             {"another series'",
              [&](const Json&) -> std::string {
                  // An untouched occurrence, but of another task's series.
                  auto other = add({{"title", "other"}, {"dueDate", "2025-03-10"}, {"recurrence", "daily"}});
                  // The named occurrence is open and unedited, so the one thing that keeps it is
                  // that it belongs to the series of a different task.
                  return update(other["id"],
                                {{"completedAt", "2025-03-10T15:00:00.000Z"}})["nextOccurrenceId"];
              }},
             {"unknown", [](const Json&) -> std::string { return "no-such-task"; }},
             {"kept by a change that does not reopen",
              [](const Json& next) -> std::string { return next["id"]; },
              {{"title", "still done"}}},
         }) {
        auto t = add({{"title", "Water plants"}, {"dueDate", "2025-03-10"}, {"recurrence", "daily"}});
        std::string next_id =
            update(t["id"], {{"completedAt", "2025-03-10T15:00:00.000Z"}})["nextOccurrenceId"];
        Json next;
        // The completion reply gives only the id of the occurrence. The cases also need its
        // createdAt, so the full record is looked up in the list.
        for (const auto& task : ok("list_tasks")) {
            if (task["id"] == next_id) {
                next = task;
            }
        }
        std::string named = c.touch(next);
        // Taken after the case has acted, so tasks that the case itself added are part of what
        // must remain.
        auto before = ids(ok("list_tasks"));
        // Must succeed in each case, even for the unknown id: an occurrence that can't be dropped
        // is left alone and the rest of the patch still goes through.
        ok("update_task", {{"id", t["id"]}, {"patch", c.patch}, {"dropOccurrenceId", named}});
        EXPECT_EQ(ids(ok("list_tasks")), before) << c.name << " occurrence: no task is deleted";
        // Empties the table so that rows of one case can't turn up in the lists of the next.
        raw("DELETE FROM task");
    }
}

TEST_F(Operations, CompletionDayIsTheLocalDay) {
    struct Case {
        const char* zone;
        const char* due;
        const char* completed_at;
        const char* next_due;
    };
    // The next due date must lie after both the old due date and the local day of completion. In
    // the second case the task was due on the 7th and completed on the 10th in Tokyo, which gives
    // the 11th. Taking the UTC day, the 9th, would give the 10th.
    for (const Case& c : {
             // 20:00 on the 10th in New York: tomorrow is the 11th, although UTC already says the 11th.
             Case{"America/New_York", "2025-03-10", "2025-03-11T01:00:00.000Z", "2025-03-11"},
             // 08:30 on the 10th in Tokyo, an overdue daily task: the next one is after the local day.
             Case{"Asia/Tokyo", "2025-03-07", "2025-03-09T23:30:00.000Z", "2025-03-11"},
             // Not an instant: its first ten characters are the day.
             Case{"Asia/Tokyo", "2025-03-07", "2025-03-09", "2025-03-10"},
         }) {
        // The zone applies to the whole process and takes effect through tzset, so it has to be
        // set before the task is completed.
        setenv("TZ", c.zone, 1);
        tzset();
        auto t = add({{"title", "daily"}, {"dueDate", c.due}, {"recurrence", "daily"}});
        update(t["id"], {{"completedAt", c.completed_at}});
        auto list = ok("list_tasks");
        // Index 0 is the open occurrence, which holds only while the list was empty at the start
        // of the case. The loop below deletes both tasks for that reason.
        EXPECT_EQ(list[0]["dueDate"], c.next_due) << c.zone << " " << c.completed_at;
        for (const auto& task : list) {
            ok("delete_task", {{"id", task["id"]}});
        }
    }
    // Without this the tests that run later in the same process would compute their days in Tokyo
    // time.
    unsetenv("TZ");
    tzset();
}

TEST_F(Operations, CompletingASubTaskWithARuleMakesNoOccurrence) {
    auto parent = add({{"title", "p"}});
    auto child = add({{"title", "c"}, {"parentId", parent["id"]}});
    // The rule is set by a patch because add_task drops it from a sub-task. With a due date as
    // well, the task has what makes an ordinary one repeat.
    update(child["id"], {{"recurrence", "daily"}, {"dueDate", "2025-03-10"}});
    update(child["id"], {{"completedAt", "2025-03-10T10:00:00.000Z"}});
    // Parent and child only, so having a parent is what prevents the next occurrence.
    EXPECT_EQ(ok("list_tasks").size(), 2u);
}

TEST_F(Operations, FailedNextOccurrenceUndoesTheWholeCompletion) {
    // Has to be added before the trigger exists, because the trigger would refuse this insert too:
    // the occurrence is recognised by the title it copies.
    auto t = add({{"title", "boom"}, {"dueDate", "2025-03-10"}, {"recurrence", "daily"}});
    // Refuses the insert of the next occurrence only.
    raw("CREATE TRIGGER refuse BEFORE INSERT ON task WHEN NEW.title = 'boom' "
        "BEGIN SELECT RAISE(ABORT, 'refused by test'); END");
    EXPECT_EQ(update_fails(t["id"], {{"completedAt", "2025-03-10T10:00:00.000Z"}}),
              "database error: refused by test");
    auto list = ok("list_tasks");
    // Completion and next occurrence form one unit. When the insert is refused, the completion
    // already applied is rolled back, so the task is still open and alone.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0]["completedAt"].is_null()) << "the completion must not stay written alone";
}

TEST_F(Operations, Projects) {
    std::string b = project("beta");
    std::string a = project("Alpha");
    std::string z = project("zeta");
    ok("update_project", {{"id", z}, {"patch", {{"isFavorite", true}}}});
    std::vector<std::string> names;
    for (const auto& p : ok("list_projects")) {
        names.push_back(p["name"]);
    }
    // The Inbox comes first, then favorites, then the others by name without regard to case. The
    // projects were created as beta, Alpha, zeta, so neither creation order nor plain byte order
    // gives this list.
    EXPECT_EQ(names, (std::vector<std::string>{"Inbox", "zeta", "Alpha", "beta"}));

    EXPECT_EQ(fails("add_project", {{"name", " "}, {"color", "#000"}}), "project name is required");
    auto renamed = ok("update_project", {{"id", a}, {"patch", {{"name", " Alpha 2 "}, {"icon", "rocket"}}}});
    EXPECT_EQ(renamed["name"], "Alpha 2");
    EXPECT_EQ(renamed["icon"], "rocket");
    // Null keeps the name, which can't be cleared, but removes the icon in the next line.
    EXPECT_EQ(ok("update_project", {{"id", a}, {"patch", {{"name", nullptr}}}})["name"], "Alpha 2");
    EXPECT_TRUE(ok("update_project", {{"id", a}, {"patch", {{"icon", nullptr}}}})["icon"].is_null());
    // The limit on an icon name is 40 characters: 41 fail and 40 pass. A name this long and made
    // up shows that the text is not checked against a fixed list.
    EXPECT_EQ(fails("update_project", {{"id", a}, {"patch", {{"icon", std::string(41, 'x')}}}}),
              "unknown icon");
    EXPECT_EQ(ok("update_project", {{"id", a}, {"patch", {{"icon", std::string(40, 'x')}}}})["icon"],
              std::string(40, 'x'));

    // A name in the patch is refused for the Inbox even when it equals the present one or is
    // empty, so its presence decides and not its value. Other fields such as the color can be
    // changed.
    for (const Json& patch : {Json{{"name", "Inbox"}}, Json{{"name", ""}}, Json{{"archived", true}}}) {
        EXPECT_EQ(fails("update_project", {{"id", "inbox"}, {"patch", patch}}),
                  "the Inbox can't be renamed or archived")
            << patch.dump();
    }
    EXPECT_EQ(ok("update_project", {{"id", "inbox"}, {"patch", {{"color", "#abcdef"}}}})["color"], "#abcdef");
    EXPECT_EQ(fails("delete_project", {{"id", "inbox"}}), "the Inbox can't be deleted");

    ok("update_project", {{"id", b}, {"patch", {{"archived", true}}}});
    EXPECT_EQ(ok("list_archived_projects").size(), 1u);
    // Inbox, zeta and "Alpha 2" remain, as the archived project moves to its own list.
    EXPECT_EQ(ok("list_projects").size(), 3u);

    add({{"title", "in a"}, {"projectId", a}});
    ok("add_section", {{"projectId", a}, {"name", "S"}});
    // Removes the project with its task and its section, which were the only ones in the store, so
    // both lists are empty afterwards.
    ok("delete_project", {{"id", a}});
    EXPECT_EQ(ok("list_tasks").size(), 0u);
    EXPECT_EQ(ok("list_sections").size(), 0u);
    EXPECT_EQ(fails("delete_project", {{"id", a}}), "task " + a + " not found");
    EXPECT_EQ(fails("update_project", {{"id", a}, {"patch", Json::object()}}), "task " + a + " not found");
}

TEST_F(Operations, Sections) {
    std::string p = project("P");
    EXPECT_EQ(fails("add_section", {{"projectId", p}, {"name", " "}}), "section name is required");
    auto s1 = ok("add_section", {{"projectId", p}, {"name", "One"}});
    auto s2 = ok("add_section", {{"projectId", p}, {"name", "Two"}});
    EXPECT_EQ(s1["position"], 1);
    EXPECT_EQ(s2["position"], 2);
    auto t = add({{"title", "t"}, {"projectId", p}, {"sectionId", s2["id"]}});
    ok("delete_section", {{"id", s2["id"]}});
    // Deleting a section does not delete its tasks: they stay in the project and only lose the
    // section.
    EXPECT_TRUE(ok("list_tasks")[0]["sectionId"].is_null());
    EXPECT_EQ(ok("list_tasks")[0]["projectId"], p);
    // Position 2 is given out again, because the section that held it was deleted and "One" at
    // position 1 is the only one left.
    EXPECT_EQ(ok("add_section", {{"projectId", p}, {"name", "Again"}})["position"], 2);
    // Deleting an unknown section succeeds and answers null, whereas an unknown task or project is
    // reported as not found.
    EXPECT_TRUE(ok("delete_section", {{"id", "no-such-section"}}).is_null());
    // The unknown project is refused by the database and not by a check with a message of its own,
    // so only the prefix is compared and the engine's wording is left open.
    EXPECT_TRUE(fails("add_section", {{"projectId", "nope"}, {"name", "x"}}).starts_with("database error: "));
}
