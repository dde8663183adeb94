/*
 * Drives the bridge with the JSON text a page would send and checks the reply, from the shell's
 * own commands through to the core's. A Bridge is built from fake services and startup marks, and
 * can answer window commands straight away; core commands are refused until open() hands it a
 * command context. The second test turns the marks on through the environment and reads what they
 * print to stderr.
 */
#include "bridge.hpp"

#include "shell_fakes.hpp"

#include "vantle/core/host.hpp"
#include "vantle/core/store.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace vantle::shell;
using vantle::shell::test::FakeServices;
using vantle::shell::test::TempDir;

namespace {

// Supplies the host that a CommandContext needs without a window or tray: quitting does nothing
// and no tray icon is ever found.
class NoWindowHost final : public vantle::core::AppHost {
public:
    void quit_app() override {}
    vantle::core::TrayIcon* tray_by_id(std::string_view) override { return nullptr; }
};

class BridgeTest : public ::testing::Test {
protected:
    BridgeTest() {
        // Clears a value inherited from the caller's environment, so marks are off unless a test
        // sets the variable itself.
        unsetenv("VANTLE_STARTUP_MARKS");
        paths.roaming = data.path();
    }
    ~BridgeTest() override { unsetenv("VANTLE_STARTUP_MARKS"); }

    void open_store(Bridge& bridge) {
        auto opened = vantle::core::open_store(paths);
        ASSERT_TRUE(opened) << opened.error().message();
        store = std::move(*opened);
        // What the context is built from belongs to the fixture, so it outlives the Bridge, which
        // is a local of the test body.
        bridge.open(vantle::core::CommandContext{*store, due_override, paths, host});
    }

    FakeServices fake;
    TempDir data;
    vantle::core::Paths paths;
    std::unique_ptr<vantle::core::Store> store;
    vantle::core::DueCountOverride due_override;
    NoWindowHost host;
};

TEST_F(BridgeTest, ShellCommandsAnswerAtOnceAndTheCoresOnceTheStoreIsOpen) {
    StartupMarks marks;
    Bridge bridge(fake.services(), marks);
    EXPECT_EQ(bridge.answer(R"({"cmd":"window_minimize"})"), "null");
    EXPECT_EQ(fake.window.calls, std::vector<std::string>{"minimize"});
    EXPECT_EQ(bridge.answer(R"({"cmd":"list_tasks","args":{}})"),
              std::unexpected(std::string("the store is not open")));

    open_store(bridge);
    EXPECT_EQ(bridge.answer(R"({"cmd":"list_tasks","args":{}})"), "[]");
    EXPECT_EQ(bridge.answer(R"({"cmd":"no_such_command"})"),
              std::unexpected(std::string("unknown command: no_such_command")));
    // Without the marks the page's mark call is just another unknown command.
    EXPECT_EQ(bridge.answer(R"({"cmd":"__startup_mark","args":{"name":"view-painted"}})"),
              std::unexpected(std::string("unknown command: __startup_mark")));
    EXPECT_EQ(bridge.answer("not json"),
              std::unexpected(std::string(R"(invalid host call: expected {"cmd": string, "args": object})")));
    EXPECT_EQ(bridge.answer(R"({"cmd":"open_url","args":[1]})"),
              std::unexpected(std::string("invalid arguments for command open_url: expected a JSON object")));
}

TEST_F(BridgeTest, WithMarksPrintsThePagesMarksAndTheFirstCallOnce) {
    // Set before StartupMarks is built, so the variable is in place however early the marks read
    // it.
    setenv("VANTLE_STARTUP_MARKS", "1", 1);
    StartupMarks marks;
    Bridge bridge(fake.services(), marks);
    open_store(bridge);
    testing::internal::CaptureStderr();
    EXPECT_EQ(bridge.answer(R"({"cmd":"__startup_mark","args":{"name":"first-page-script"}})"), "null");
    // The first call also names the route the page's calls come by.
    EXPECT_EQ(bridge.answer(R"({"cmd":"list_tasks","args":{}})", bridge_channel::Route::Extension), "[]");
    EXPECT_TRUE(bridge.answer(R"({"cmd":"list_projects","args":{}})").has_value());
    // A short lower-case name prints as itself; any other text from the page prints nothing.
    EXPECT_EQ(bridge.answer(R"({"cmd":"__startup_mark","args":{"name":"view-painted","at":812.25}})"),
              "null");
    EXPECT_EQ(bridge.answer(R"({"cmd":"__startup_mark","args":{"name":"started","at":"soon"}})"), "null");
    // These names fail for a line break, a capital, a number, a missing name and a length of 43
    // characters. The reply is still null, so the page never sees a refused mark as an error.
    for (const char* args : {R"({"name":"anything\nelse"})", R"({"name":"Caps"})", R"({"name":7})", "{}",
                             R"({"name":"a-name-longer-than-forty-letters-is-refused"})"}) {
        EXPECT_EQ(bridge.answer(std::string(R"({"cmd":"__startup_mark","args":)") + args + "}"), "null");
    }
    std::string out = testing::internal::GetCapturedStderr();
    std::string names;
    for (std::size_t start = 0; start < out.size();) {
        auto end = out.find('\n', start);
        std::string line = out.substr(start, end - start);
        // Cuts the line at its last space to drop the time, which differs from run to run:
        // "vantle-page-mark view-painted 812.2" becomes "vantle-page-mark view-painted|".
        names += line.substr(0, line.rfind(' ')) + "|";
        start = end + 1;
    }
    // Mark calls do not count as the first call, so first-call names list_tasks, and list_projects
    // adds only its dispatch line. A numeric "at" adds the vantle-page-mark line; "soon" is no
    // number, so started prints only its own mark.
    EXPECT_EQ(names,
              "vantle-mark first-page-script|vantle-mark first-call list_tasks|"
              "vantle-mark bridge extension|vantle-dispatch list_tasks|vantle-dispatch "
              "list_projects|vantle-mark view-painted|vantle-page-mark view-painted|vantle-mark started|");
    EXPECT_NE(out.find("vantle-page-mark view-painted 812.2"), std::string::npos) << out;
}

} // namespace
