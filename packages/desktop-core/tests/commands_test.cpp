/*
 * Drives the command dispatcher with JSON text and checks its replies, its refusal messages, the
 * cache files on disk and the tray text. Tests that need plain calls use the fixture's add, ok and
 * fails, which share one store, one due-count override and one host. Two tests build a
 * CommandContext themselves, to pass raw text or to swap in another host, and the last one runs
 * the command-line program as a process of its own. The tray tests read as one sequence, because
 * each expected number follows from the rows and the override left by the steps before it.
 */
#include "test_support.hpp"

#include "vantle/core/cache.hpp"
#include "vantle/core/clock.hpp"
#include "vantle/core/due_count.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <utility>

using vantle::test::CoreFixture;
using Json = nlohmann::ordered_json;
namespace core = vantle::core;

namespace {

// Gives the local calendar day, not the UTC one, so that the due dates made here line up with
// core::today_local(), which the due count is measured against. Offset 0 is today and -1 is
// yesterday.
std::string day_offset(int days) {
    auto t = std::chrono::system_clock::now() + std::chrono::days(days);
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm local{};
    localtime_r(&tt, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    return buf;
}

class Commands : public CoreFixture {
protected:
    // The whole visible state, to check that a refused call changed nothing.
    std::string snapshot() {
        // The dumps are compared as text, so a changed field or a changed order shows up as well
        // as a row that was added or lost.
        return ok("list_tasks").dump() + ok("list_projects").dump() + ok("list_archived_projects").dump() +
               ok("list_sections").dump();
    }
};

} // namespace

TEST_F(Commands, MalformedInputIsRefusedAndChangesNothing) {
    // Gives the snapshot a real row, so a refused command that damaged existing data would be
    // noticed.
    add({{"title", "keep me"}});
    std::string before = snapshot();
    struct Case {
        const char* command;
        std::string args;
        const char* message_part;
    };
    // Used by the last case, which is refused for its priority and not for its five million
    // characters, so size alone is no reason to refuse a title.
    std::string huge(5'000'000, 'x');
    // The expected texts also fix the order of the checks. Priority 256 or -1 fails as not being
    // an integer, while 9 is read as a number and then fails the 1-4 range. A bad patch for the id
    // "x" is reported as a bad patch, although no such task exists, so arguments are read before
    // the task is looked up. 4294967296 is one more than a 32-bit unsigned count can hold.
    for (const Case& c : std::vector<Case>{
             {"drop_tables", "{}", "unknown command: drop_tables"},
             {"List_tasks", "{}", "unknown command"},
             {"add_task", "not json", "not valid JSON"},
             {"add_task", "[1,2]", "expected a JSON object"},
             {"add_task", "{}", "\"input\": missing argument"},
             {"add_task", R"({"input":"x"})", "expected an object"},
             {"add_task", R"({"input":{}})", "missing field \"title\""},
             {"add_task", R"({"input":{"title":null}})", "\"title\" must be a string"},
             {"add_task", R"({"input":{"title":"x","description":null}})",
              "\"description\" must be a string"},
             {"add_task", R"({"input":{"title":"x","labels":null}})",
              "\"labels\" must be an array of strings"},
             {"add_task", R"({"input":{"title":"x","labels":["a",1]}})",
              "\"labels\" must be an array of strings"},
             {"add_task", R"({"input":{"title":"x","priority":256}})", "\"priority\" must be an integer"},
             {"add_task", R"({"input":{"title":"x","priority":-1}})", "\"priority\" must be an integer"},
             {"add_task", R"({"input":{"title":"x","priority":2.5}})", "\"priority\" must be an integer"},
             {"add_task", R"({"input":{"title":"x","priority":null}})", "\"priority\" must be an integer"},
             {"add_task", R"({"input":{"title":"x","dueDate":5}})", "\"dueDate\" must be a string"},
             {"add_task", "{\"input\":{\"title\":\"bad \xff utf8\"}}", "not valid JSON"},
             {"update_task", R"({"patch":{}})", "\"id\": missing argument"},
             {"update_task", R"({"id":7,"patch":{}})", "\"id\": expected a string"},
             {"update_task", R"({"id":"x","patch":{"completedAt":1}})",
              "\"completedAt\" must be a string or null"},
             {"update_task", R"({"id":"x","patch":{},"dropOccurrenceId":5})",
              "\"dropOccurrenceId\": expected a string or null"},
             {"update_project", R"({"id":"inbox","patch":{"archived":"yes"}})",
              "\"archived\" must be a boolean"},
             {"search_tasks", "{}", "\"query\": missing argument"},
             {"set_due_count", R"({"count":-1})", "expected an integer"},
             {"set_due_count", R"({"count":4294967296})", "expected an integer"},
             {"set_due_count", R"({"count":"3"})", "expected an integer"},
             {"write_cache", R"({"name":"a"})", "\"data\": missing argument"},
             {"add_task", "{\"input\":{\"title\":\"" + huge + "\",\"priority\":9}}", "priority must be 1-4"},
         }) {
        // Dispatches directly because several arguments are not valid JSON, so they can't be
        // passed as the JSON values that the fixture calls take.
        core::CommandContext ctx{*store, due, paths, host};
        auto r = core::dispatch(ctx, c.command, c.args);
        // Must be an assertion that stops the test, as error() may be read only when the result
        // holds no value. The arguments are cut to 80 characters to keep the huge title out of a
        // failure message.
        ASSERT_FALSE(r.has_value()) << c.command << " " << c.args.substr(0, 80);
        EXPECT_NE(r.error().find(c.message_part), std::string::npos)
            << c.command << " " << c.args.substr(0, 80) << " → " << r.error();
    }
    EXPECT_EQ(snapshot(), before);
}

TEST_F(Commands, UnknownKeysAreIgnoredAndHugeTextsKept) {
    std::string long_title(1'000'000, 'y');
    // Unknown keys pass whatever their type, here an object and a number, whereas a known key of
    // the wrong type is refused.
    auto t = add({{"title", long_title}, {"extra", {{"nested", true}}}, {"isTeam", 1}});
    EXPECT_EQ(t["title"], long_title);
    // Reads the title back through the list, so the stored text is checked and not just the reply.
    EXPECT_EQ(ok("list_tasks")[0]["title"], long_title);
}

TEST_F(Commands, ControlCharactersAndQuotesRoundTrip) {
    // Covers what JSON has to escape (quote, backslash, newline, tab and the control character 1)
    // and UTF-8 sequences of several lengths, up to the four bytes of the last sign.
    std::string tricky = "a\"b\\c\n\t\x01 — ✓ 𝄞";
    auto t = add({{"title", "x" + tricky}, {"description", tricky}, {"labels", {tricky}}});
    EXPECT_EQ(t["description"], tricky);
    EXPECT_EQ(t["labels"][0], tricky);
}

TEST_F(Commands, CacheFiles) {
    // A cache entry that does not exist is answered with null and is not an error.
    EXPECT_TRUE(ok("read_cache", {{"name", "account-abc"}}).is_null());
    EXPECT_TRUE(ok("write_cache", {{"name", "account-abc"}, {"data", "{\"v\":1}"}}).is_null());
    EXPECT_EQ(ok("read_cache", {{"name", "account-abc"}}), "{\"v\":1}");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "app.vantle.windows" / "cache" / "account-abc.json"));
    // The second write replaces the first, and its text is not JSON: the data is kept as plain
    // text despite the .json file name.
    ok("write_cache", {{"name", "account-abc"}, {"data", "second"}});
    EXPECT_EQ(ok("read_cache", {{"name", "account-abc"}}), "second");
    // No temporary file may stay beside the cache file once a write has succeeded.
    EXPECT_FALSE(
        std::filesystem::exists(dir.path() / "app.vantle.windows" / "cache" / "account-abc.json.tmp"));
    // Empty data clears the entry, so the next read gives null and not an empty string. Clearing a
    // name that was never written succeeds too.
    EXPECT_TRUE(ok("write_cache", {{"name", "account-abc"}, {"data", ""}}).is_null());
    EXPECT_TRUE(ok("read_cache", {{"name", "account-abc"}}).is_null());
    EXPECT_TRUE(ok("write_cache", {{"name", "never-written"}, {"data", ""}}).is_null());

    // Reading and writing apply the same name rule. Letters and hyphens pass, while an empty name,
    // an underscore, a dot, a slash or a non-ASCII letter is refused, which keeps a name from
    // pointing outside the cache folder. The length limit is 80: 81 letters fail here and 80 pass
    // below.
    for (const std::string& bad :
         {std::string(81, 'a'), std::string(), std::string("a_b"), std::string("a.b"), std::string("é"),
          std::string("../x"), std::string("a/b")}) {
        EXPECT_EQ(fails("read_cache", {{"name", bad}}), "bad cache name") << bad;
        EXPECT_EQ(fails("write_cache", {{"name", bad}, {"data", "x"}}), "bad cache name") << bad;
    }
    EXPECT_TRUE(ok("read_cache", {{"name", std::string(80, 'a')}}).is_null());

    // Text that is not UTF-8 is a read failure, not garbage.
    std::ofstream(dir.path() / "app.vantle.windows" / "cache" / "broken.json") << "\xff\xfe";
    // The bytes are written straight to the file because a JSON argument has to be valid UTF-8 and
    // could not carry them.
    EXPECT_EQ(fails("read_cache", {{"name", "broken"}}), "stream did not contain valid UTF-8");
}

TEST_F(Commands, CacheWriteFailureIsTheSystemText) {
    // A folder in place of the cache file makes the rename fail.
    std::filesystem::create_directories(dir.path() / "app.vantle.windows" / "cache" / "blocked.json" /
                                        "inner");
    // The whole message is the system's own text for the error, with no prefix, so the comparison
    // is exact.
    EXPECT_EQ(fails("write_cache", {{"name", "blocked"}, {"data", "x"}}), "Is a directory");
}

TEST_F(Commands, DueCountAndTray) {
    // Two tasks are overdue, one is due today and one tomorrow. Overdue tasks count and tomorrow's
    // does not, which gives the 3 expected below.
    for (int offset : {-1, -1, 0, 1}) {
        add({{"title", "t"}, {"dueDate", day_offset(offset)}});
    }
    // The next two tasks are due today as well, but one is completed and one deleted, so neither
    // may raise the count.
    auto done = add({{"title", "done"}, {"dueDate", day_offset(0)}});
    ok("update_task", {{"id", done["id"]}, {"patch", {{"completedAt", "2025-01-01T00:00:00.000Z"}}}});
    auto gone = add({{"title", "gone"}, {"dueDate", day_offset(0)}});
    ok("delete_task", {{"id", gone["id"]}});
    // No refresh is asked for here: with this host the tray is already up to date when a command
    // returns.
    EXPECT_EQ(host.tray.tooltip, "Vantle · 3 due");
    EXPECT_EQ(host.tray.title, "3");
    EXPECT_EQ(core::count_due(*store, core::today_local()), 3u);

    // From here an explicit count replaces the one taken from the store, until null removes it.
    // The task added next raises the store's count from 3 to 4, which becomes visible only after
    // that null.
    ok("set_due_count", {{"count", 7}});
    EXPECT_EQ(host.tray.tooltip, "Vantle · 7 due");
    add({{"title", "local"}, {"dueDate", day_offset(0)}});
    EXPECT_EQ(host.tray.tooltip, "Vantle · 7 due") << "the override wins over the store";
    ok("set_due_count", {{"count", nullptr}});
    EXPECT_EQ(host.tray.tooltip, "Vantle · 4 due");
    // Zero is a real override and not the same as null: the tray says all clear although four
    // tasks are due, and its title is removed instead of showing 0.
    ok("set_due_count", {{"count", 0}});
    EXPECT_EQ(host.tray.tooltip, "Vantle · all clear");
    EXPECT_FALSE(host.tray.title.has_value());
    ok("set_due_count");
    EXPECT_EQ(host.tray.tooltip, "Vantle · 4 due") << "a missing count counts as null";
}

// The desktop host runs the refresh after the reply, once for a burst of changes.
class DeferringHost final : public core::AppHost {
public:
    void quit_app() override {}
    core::TrayIcon* tray_by_id(std::string_view id) override { return id == core::kTrayId ? &tray : nullptr; }
    // Keeps just the newest callback and counts the requests. Running that one callback then
    // stands for the whole burst.
    void refresh_due_later(std::function<void()> refresh) override {
        ++requests;
        pending = std::move(refresh);
    }
    vantle::test::RecordingTray tray;
    std::function<void()> pending;
    int requests = 0;
};

TEST_F(Commands, DeferredTrayRefreshCountsTheStateAfterTheBurst) {
    DeferringHost deferring;
    core::CommandContext ctx{*store, due, paths, deferring};
    // Does the job of the fixture's ok, but with the context that holds the deferring host. On a
    // failure it records the error and gives back null JSON.
    auto call = [&](std::string_view command, const nlohmann::ordered_json& args) {
        auto r = core::dispatch(ctx, command, args.dump());
        EXPECT_TRUE(r.has_value()) << command;
        return r ? nlohmann::ordered_json::parse(*r) : nlohmann::ordered_json();
    };
    call("add_task", {{"input", {{"title", "a"}, {"dueDate", day_offset(0)}}}});
    auto b = call("add_task", {{"input", {{"title", "b"}, {"dueDate", day_offset(-1)}}}});
    call("add_task", {{"input", {{"title", "c"}, {"dueDate", day_offset(1)}}}});
    call("delete_task", {{"id", b["id"]}});
    // Three adds and one delete each asked for a refresh, which makes four requests, and none of
    // them has run yet.
    EXPECT_EQ(deferring.tray.tooltip, "") << "nothing is counted before the replies are out";
    EXPECT_EQ(deferring.requests, 4);
    ASSERT_TRUE(deferring.pending);
    // Empties the slot before running the callback, so that the check at the end of the test can
    // tell whether a new request came in.
    std::exchange(deferring.pending, nullptr)();
    // Of the three tasks, b was deleted and c is due tomorrow, which leaves a.
    EXPECT_EQ(deferring.tray.tooltip, "Vantle · 1 due") << "the one run sees the store after the last change";
    EXPECT_EQ(deferring.tray.title, "1");

    EXPECT_FALSE(core::dispatch(ctx, "add_task", R"({"input":{"title":" "}})").has_value());
    EXPECT_FALSE(deferring.pending) << "a refused change asks for no refresh";
}

TEST_F(Commands, EmptyStoreIsAllClearAndFailedCommandsLeaveTheTray) {
    // Removing an override that was never set still refreshes the tray, which gives it its first
    // text on an empty store.
    ok("set_due_count", {{"count", nullptr}});
    EXPECT_EQ(host.tray.tooltip, "Vantle · all clear");
    // A marker that any refresh would overwrite, so finding it unchanged proves that none ran.
    host.tray.tooltip = "untouched";
    fails("add_task", {{"input", {{"title", " "}}}});
    EXPECT_EQ(host.tray.tooltip, "untouched") << "only a successful change refreshes the tray";
    ok("add_project", {{"name", "p"}, {"color", "c"}});
    EXPECT_EQ(host.tray.tooltip, "untouched") << "add_project does not refresh";
}

TEST_F(Commands, QuitAsksTheHost) {
    EXPECT_TRUE(ok("quit_app").is_null());
    EXPECT_EQ(host.quit_requests, 1);
}

TEST(DueTooltip, Texts) {
    // The wording has no plural form, so 1 needs no special case. The last value is the largest
    // 32-bit unsigned number and must not come out negative.
    EXPECT_EQ(core::due_tooltip_text(0), "Vantle \u00b7 all clear");
    EXPECT_EQ(core::due_tooltip_text(1), "Vantle \u00b7 1 due");
    EXPECT_EQ(core::due_tooltip_text(4294967295u), "Vantle \u00b7 4294967295 due");
}

// vantle-cmd as a user or script meets it: real process, real folder resolution.
TEST(VantleCmd, RunsCommandsAgainstXdgDataHome) {
    vantle::test::TempDir dir;
    // Runs the program through a shell and returns its output. Error output is merged in, so the
    // text of a refusal can be compared too, and the JSON arguments are in single quotes to pass
    // the shell unchanged.
    auto run = [&](const std::string& args, int& status) {
        std::string cmd =
            "XDG_DATA_HOME='" + dir.path().string() + "' '" VANTLE_CMD_PATH "' " + args + " 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        std::string out;
        char buf[4096];
        // Reads to the end of the output before pclose, so the program is never cut off while it
        // is still writing.
        while (size_t n = fread(buf, 1, sizeof buf, p)) {
            out.append(buf, n);
        }
        // pclose answers a wait status, from which the exit code has to be taken.
        status = WEXITSTATUS(pclose(p));
        return out;
    };
    int status = -1;
    auto added = run(R"(add_task '{"input":{"title":"from a script"}}')", status);
    EXPECT_EQ(status, 0) << added;
    EXPECT_EQ(Json::parse(added)["title"], "from a script");
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "vantle" / "vantle.db"));
    // This is a new process, so the task it lists must have come from the database file.
    auto listed = run("list_tasks", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Json::parse(listed).size(), 1u);
    auto refused = run(R"(add_task '{"input":{"title":" "}}')", status);
    // The exit code tells the outcomes apart: 0 for a reply, 1 for a refused command and 2 for a
    // call without a command.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(refused, "title is required\n");
    run("", status);
    EXPECT_EQ(status, 2) << "no command prints the usage";
}
