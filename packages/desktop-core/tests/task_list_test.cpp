/*
 * These tests pin down list_tasks: which tasks a completedSince cut-off keeps, which cut-offs are
 * refused, and that the reply equals the text made from task records. Tasks are created through
 * commands, then changed over a separate SQLite connection to plant exact completion times and
 * damaged values. Selection is compared as ordered lists of titles, while the two ways of writing
 * are compared as whole strings, so a change to only one of them shows up.
 */
#include "test_support.hpp"

#include "vantle/core/json_writer.hpp"
#include "vantle/core/operations.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <set>

using vantle::test::CoreFixture;
using Json = nlohmann::ordered_json;
namespace core = vantle::core;

namespace {

class TaskList : public CoreFixture {
protected:
    // Runs SQL straight on the file, as other versions or a hand edit may have left it.
    void raw(const std::string& sql) {
        // The connection lasts for one call, so its changes are committed and its locks released
        // before the store reads again.
        sqlite3* db = nullptr;
        sqlite3_open(paths.store_file().c_str(), &db);
        char* err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }
    // Adds an open task and then writes completed_at directly, so a test can choose the exact time
    // and spelling, even text that is no time. The value is pasted into the SQL and must not
    // contain a single quote. The returned id can serve as the parent of a later task.
    std::string complete(const std::string& title, const char* at, const std::string& parent = {}) {
        Json input{{"title", title}};
        if (!parent.empty()) {
            input["parentId"] = parent;
        }
        std::string id = add(input)["id"];
        raw("UPDATE task SET completed_at = '" + std::string(at) + "' WHERE id = '" + id + "'");
        return id;
    }
    // Keeps the order of the reply, so comparing two results checks the order as well as the
    // selection.
    std::vector<std::string> titles(const Json& args) {
        std::vector<std::string> out;
        for (const auto& t : ok("list_tasks", args)) {
            out.push_back(t["title"]);
        }
        return out;
    }
    // The reply as the record path (rows::TaskReader, then json::append_task) writes it.
    std::string record_path_reply() {
        auto tasks = core::list_tasks(*store);
        // A failure becomes text in the same "error: " form that reply() uses, so failures can be
        // compared like successes.
        return tasks ? core::json::to_json(*tasks) : "error: " + tasks.error().message();
    }
    // Returns the dispatched text unparsed, because parsing it would hide differences in spacing
    // and escapes.
    std::string reply(const char* args = "{}") {
        core::CommandContext ctx{*store, due, paths, host};
        auto r = core::dispatch(ctx, "list_tasks", args);
        return r ? *r : "error: " + r.error();
    }
};

} // namespace

TEST_F(TaskList, CompletedSinceKeepsOpenRecentAndTheSubTasksOfKeptTasks) {
    const char* cutoff = "2026-03-01T10:00:00.000Z";
    add({{"title", "open"}});
    complete("at the cutoff", cutoff);
    complete("a millisecond before", "2026-03-01T09:59:59.999Z");
    complete("after", "2026-03-02T08:00:00.000Z");
    // Other forms a file may hold are compared by their instant.
    complete("offset form, before", "2026-03-01T11:00:00+02:00");
    // 12:00:01+02:00 is 10:00:01Z, one second after the cut-off. The task before it, at
    // 11:00+02:00, is 09:00Z and must go, although its text sorts after the cut-off.
    complete("offset form, after", "2026-03-01T12:00:01.000+02:00");
    complete("no fraction, at the cutoff", "2026-03-01T10:00:00Z");
    complete("no fraction, before", "2026-03-01T09:59:59Z");
    // A completion that cannot be read as a time is not in the dropped set: the cut-off keeps such
    // a task.
    complete("undated completion", "sometime");
    std::string open_parent = add({{"title", "open parent"}})["id"];
    complete("old sub-task of an open parent", "2020-01-01T00:00:00.000Z", open_parent);
    std::string recent_parent = complete("recent parent", "2026-03-05T00:00:00.000Z");
    complete("old sub-task of a recent parent", "2020-01-01T00:00:00.000Z", recent_parent);
    std::string old_parent = complete("old parent", "2020-01-01T00:00:00.000Z");
    complete("old sub-task of an old parent", "2020-01-01T00:00:00.000Z", old_parent);
    // An open task stays even though its completed parent is dropped, so the list can hold a
    // sub-task whose parent is not in it.
    add({{"title", "open sub-task of an old parent"}, {"parentId", old_parent}});
    // Deleted tasks are absent with or without a cut-off, however recent their completion.
    std::string gone = complete("deleted recent", "2026-03-05T00:00:00.000Z");
    ok("delete_task", {{"id", gone}});

    const std::set<std::string> dropped{"a millisecond before",          "offset form, before",
                                        "no fraction, before",           "old parent",
                                        "old sub-task of an old parent", "deleted recent"};
    // Filtering the full list leaves expected in list order, so the comparisons below also check
    // that a cut-off does not reorder tasks.
    std::vector<std::string> expected;
    for (const auto& title : titles(Json::object())) {
        if (!dropped.contains(title)) {
            expected.push_back(title);
        }
    }
    // The full list has 16 tasks and expected has 11. Six titles are in dropped, but the deleted
    // one is missing from the full list already, hence 11 + 6 - 1.
    EXPECT_EQ(titles(Json::object()).size(), expected.size() + dropped.size() - 1)
        << "{} lists every live task";
    // The same instant in any RFC 3339 form picks the same tasks, in list order; null is no cut-off.
    for (const char* since : {cutoff, "2026-03-01T10:00:00Z", "2026-03-01T12:00:00+02:00"}) {
        EXPECT_EQ(titles({{"completedSince", since}}), expected) << since;
    }
    EXPECT_EQ(titles({{"completedSince", nullptr}}), titles(Json::object()));
    // The task at 10:00:01Z stays, so only the two at exactly 10:00:00Z are lost.
    EXPECT_EQ(titles({{"completedSince", "2026-03-01T10:00:00.001Z"}}).size(), expected.size() - 2)
        << "a millisecond later drops both completions at the cutoff";
}

// The refused values cover wrong types, a date without a time, a time without an offset, a day and
// an hour that do not exist, and text after a complete instant. The message must name the
// argument.
TEST_F(TaskList, CompletedSinceMustBeAnInstant) {
    add({{"title", "x"}});
    for (const Json& bad :
         std::vector<Json>{5, "yesterday", "", "2026-03-01", "2026-03-01T10:00:00", "2026-02-30T10:00:00Z",
                           "2026-03-01T24:00:00Z", "2026-03-01T10:00:00.000Z trailing", Json::array()}) {
        std::string message = fails("list_tasks", {{"completedSince", bad}});
        EXPECT_NE(message.find("invalid arguments for command list_tasks: \"completedSince\": expected"),
                  std::string::npos)
            << bad.dump() << " → " << message;
    }
}

// The reply is written straight from the rows; it must stay byte for byte what the record path writes,
// whatever the file holds.
TEST_F(TaskList, ReplyIsTheRecordPathsTextForAwkwardRows) {
    std::vector<Json> added{add({{"title", "plain"},
                                 {"labels", {"home", "a\"b\\c", "\x01\x1f\n", "✓ 𝄞"}},
                                 {"dueDate", "2026-01-02"}}),
                            add({{"title", "a\"b\\c\n\t\x01\x1f\x7f — ✓ 𝄞"},
                                 {"description", "</script>\r\b\f"},
                                 {"recurrence", "daily"},
                                 {"startDate", "2026-01-01"}})};
    added.push_back(add({{"title", "parent"}, {"labels", Json::array()}, {"projectId", nullptr}}));
    // added.back() is still the parent here, since the argument is evaluated before the new
    // element is appended.
    added.push_back(
        add({{"title", "sub"}, {"parentId", added.back()["id"]}, {"remindAt", "2026-01-02T09:00:00.000Z"}}));
    // add_task answers the row it wrote without reading it back; it must be what a list reads.
    for (const auto& t : ok("list_tasks")) {
        // Whole objects are compared, so a field that add_task answered differently from what the
        // list reads gives a count of 0.
        EXPECT_EQ(std::count(added.begin(), added.end(), t), 1) << t.dump();
    }
    int n = 0;
    for (const char* labels : {R"([ "spaced" ])",
                               R"(["\u0041"])",
                               R"(["\/"])",
                               R"([1])",
                               R"({})",
                               "not json",
                               "",
                               R"(["a",])",
                               R"(["\u000a"])",
                               R"(["x\u001F"])",
                               R"(["\u001f"])",
                               R"(["\ud83d\ude00"])",
                               "[\"raw\x01\"]",
                               "[\"bad \xff utf8\"]",
                               "[\"cut \xe2\x9c\"]",
                               "[]",
                               "[\"\"]",
                               R"(["a","b"])",
                               R"(["a"]x)",
                               R"(["a"])"
                               "\n",
                               R"([null])",
                               R"(["\u0000"])",
                               R"(["\q"])",
                               R"(["\u00e9"])"}) {
        std::string id = add({{"title", "labels " + std::to_string(++n)}})["id"];
        sqlite3* db = nullptr;
        sqlite3_open(paths.store_file().c_str(), &db);
        sqlite3_stmt* st = nullptr;
        // Binding puts the bytes into the row as they are, with no SQL quoting to get in the way
        // of quotes or invalid UTF-8.
        sqlite3_prepare_v2(db, "UPDATE task SET labels = ?1 WHERE id = ?2", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, labels, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, id.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    // Invalid UTF-8 and odd types only a hand edit leaves.
    raw("INSERT INTO task (id, project_id, title, description, priority, labels, created_at, updated_at, "
        "completed_at, start_date) VALUES ('bytes', 'inbox', CAST(X'61FF62E29C' AS TEXT), X'00410042', 2, "
        "'[]', 'c', 'u', '2026-01-01T00:00:00.000Z', 12)");
    // SQLite allows NULL in a TEXT primary key, so a row can lack an id. Its empty dates are a
    // different case from NULL ones.
    raw("INSERT INTO task (id, project_id, title, priority, labels, created_at, updated_at, due_date) "
        "VALUES (NULL, 'inbox', 'no id', 0, '[]', '', '', '')");

    std::string written = reply();
    EXPECT_EQ(written, record_path_reply());
    EXPECT_TRUE(Json::accept(written)) << "still valid JSON";
    // The only completed row here dates from 2026, so a cut-off in 2000 drops nothing and the
    // filtered reply must have the same bytes.
    EXPECT_EQ(reply(R"({"completedSince":"2000-01-01T00:00:00Z"})"), written);

    // This comes last because one unreadable priority makes the whole list fail, after which no
    // reply could be compared as a success.
    raw("UPDATE task SET priority = 'high' WHERE title = 'plain'");
    EXPECT_NE(reply().find("is not a small unsigned integer"), std::string::npos) << reply();
    EXPECT_EQ(reply(), record_path_reply()) << "the same failure as the record path";
}
