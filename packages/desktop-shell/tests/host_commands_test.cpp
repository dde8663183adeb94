/*
 * Checks the commands the shell answers itself: window control, autostart, opening addresses,
 * notifications, secrets and the server address. Each test sends a command name and JSON arguments
 * through run_host_command, then compares the reply and what the fakes recorded. A reply has two
 * layers: the outer one is empty when the command is not the shell's, and the inner one holds
 * either JSON text or the rejection text. Most commands that only act answer "null", so the
 * recorded effects show whether they did their work.
 */
#include "host_commands.hpp"

#include "shell_fakes.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <tuple>

using namespace vantle::shell;
using vantle::shell::test::FakeServices;

namespace {

// GoogleTest builds a new fixture for each test, so the recorded calls, addresses, notifications
// and secrets start afresh every time.
class HostCommandsTest : public ::testing::Test {
protected:
    // The reply to one call; the test fails when the call is handed on to the core instead.
    vantle::core::CommandReply run(const std::string& command, const std::string& args_json = "{}") {
        // Built for each call, after the test has set the results it wants from the fakes, so a
        // changed result is in place however the services carry it.
        auto services = fake.services();
        auto reply = run_host_command(services, BridgeCall{command, args_json});
        // ASSERT_TRUE cannot be used in a function that returns a value. The test is marked as
        // failed here and goes on with the substitute error below.
        EXPECT_TRUE(reply.has_value()) << command << " was not answered by the shell";
        return reply.value_or(std::unexpected(std::string("not a host command")));
    }

    FakeServices fake;
};

TEST_F(HostCommandsTest, WindowCommandsActOnTheWindowAndAnswerNull) {
    const std::pair<const char*, const char*> cases[] = {
        {"window_minimize", "minimize"},
        {"window_toggle_maximize", "toggle_maximize"},
        {"window_hide", "hide"},
        {"window_start_drag", "start_drag"},
    };
    for (const auto& [command, control] : cases) {
        // Without this the calls of earlier cases would pile up, and the comparison with exactly
        // one control would fail from the second case on.
        fake.window.calls.clear();
        auto reply = run(command);
        ASSERT_TRUE(reply) << command << ": " << reply.error();
        EXPECT_EQ(*reply, "null") << command;
        EXPECT_EQ(fake.window.calls, std::vector<std::string>{control}) << command;
    }
}

TEST_F(HostCommandsTest, OtherNamesGoOnToTheCoreUntouched) {
    // Names match exactly: other letter case, a trailing space or a longer name with a known
    // beginning is not the shell's. The empty reply is what tells the caller to try the core, so
    // it must not be confused with an error.
    for (const char* command : {"list_tasks", "quit_app", "", "WINDOW_HIDE", "window_hide ", "open_url_x"}) {
        auto services = fake.services();
        EXPECT_FALSE(run_host_command(services, BridgeCall{command, "{}"}).has_value()) << command;
    }
    EXPECT_TRUE(fake.window.calls.empty());
    EXPECT_TRUE(fake.opened.empty());
}

TEST_F(HostCommandsTest, AutostartIsEnabledQueriedAndDisabled) {
    EXPECT_EQ(run("autostart_is_enabled"), "false");
    EXPECT_EQ(run("autostart_enable"), "null");
    // Looks at the disk, so an "enabled" answer cannot come from a remembered flag alone.
    EXPECT_TRUE(std::filesystem::exists(fake.autostart.entry_path()));
    EXPECT_EQ(run("autostart_is_enabled"), "true");
    EXPECT_EQ(run("autostart_disable"), "null");
    EXPECT_EQ(run("autostart_is_enabled"), "false");
}

TEST_F(HostCommandsTest, AutostartFailureIsTheReply) {
    // The autostart folder cannot be made where a file stands.
    std::ofstream(fake.config.path() / "autostart") << "a file";
    auto reply = run("autostart_enable");
    ASSERT_FALSE(reply);
    // Only the presence of a message is checked; its wording is left open.
    EXPECT_FALSE(reply.error().empty());
}

TEST_F(HostCommandsTest, OpenUrlOpensOnlyExternalAddresses) {
    struct Case {
        const char* args;
        std::optional<const char*> opened; // the address handed to the system, if any
        const char* error;                 // the rejection when nothing opens
    };
    const Case cases[] = {
        {R"({"url":"https://example.org/a?b=1"})", "https://example.org/a?b=1", ""},
        {R"({"url":"mailto:someone@example.org"})", "mailto:someone@example.org", ""},
        {R"({"url":"tel:+441234567"})", "tel:+441234567", ""},
        {R"({"url":"file:///etc/passwd"})", std::nullopt,
         "only web, mail and telephone addresses can be opened"},
        {R"({"url":"app://vantle/index.html"})", std::nullopt,
         "only web, mail and telephone addresses can be opened"},
        {"{\"url\":\"javascript:alert(1)\"}", std::nullopt,
         "only web, mail and telephone addresses can be opened"},
        {R"({})", std::nullopt, R"(invalid arguments for command open_url: "url": missing argument)"},
        {R"({"url":null})", std::nullopt,
         R"(invalid arguments for command open_url: "url": missing argument)"},
        {R"({"url":7})", std::nullopt, R"(invalid arguments for command open_url: "url": expected a string)"},
    };
    for (const auto& c : cases) {
        fake.opened.clear();
        auto reply = run("open_url", c.args);
        if (c.opened) {
            EXPECT_EQ(reply, "null") << c.args;
            // Comparing the whole list shows that the address was opened once and passed on
            // unchanged, query included.
            EXPECT_EQ(fake.opened, std::vector<std::string>{*c.opened}) << c.args;
        } else {
            ASSERT_FALSE(reply) << c.args;
            EXPECT_EQ(reply.error(), c.error) << c.args;
            // A refusal must come before the system is asked, not after.
            EXPECT_TRUE(fake.opened.empty()) << c.args;
        }
    }
}

TEST_F(HostCommandsTest, OpenUrlPassesTheSystemsFailureOn) {
    // The address itself is acceptable, so the error can only come from the opener, and its text
    // must arrive without a prefix.
    fake.open_result = std::unexpected(std::string("no program for https"));
    auto reply = run("open_url", R"({"url":"https://example.org/"})");
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), "no program for https");
}

TEST_F(HostCommandsTest, NotificationShowNeedsATitleAndTakesAnOptionalBodyAndTask) {
    EXPECT_EQ(run("notification_show", R"({"title":"Pay rent","body":"today","tag":"x"})"), "null");
    EXPECT_EQ(run("notification_show", R"({"title":"Call Sam","taskId":"t-1"})"), "null");
    // A body or task that is not text is left out rather than refused.
    EXPECT_EQ(run("notification_show", R"({"title":"Water plants","body":5,"taskId":7})"), "null");
    using Shown = std::tuple<std::string, std::string, std::string>;
    // Turned into tuples so that one comparison covers count, order and all three texts. The third
    // call's body 5 and taskId 7 both end up as empty strings, and the unknown "tag" of the first
    // call leaves no trace.
    std::vector<Shown> shown;
    for (const auto& notice : fake.notifications) {
        shown.emplace_back(notice.title, notice.body, notice.task_id);
    }
    EXPECT_EQ(shown, (std::vector<Shown>{
                         {"Pay rent", "today", ""}, {"Call Sam", "", "t-1"}, {"Water plants", "", ""}}));

    auto missing = run("notification_show", R"({"body":"b"})");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              R"(invalid arguments for command notification_show: "title": missing argument)");
    auto wrong = run("notification_show", R"({"title":["x"]})");
    ASSERT_FALSE(wrong);
    EXPECT_EQ(wrong.error(),
              R"(invalid arguments for command notification_show: "title": expected a string)");
    // Still the three from above: neither refused call reached the notification service.
    EXPECT_EQ(fake.notifications.size(), 3U);

    fake.notify_result = std::unexpected(std::string("the notification service did not answer"));
    auto failed = run("notification_show", R"({"title":"t"})");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "the notification service did not answer");
}

TEST_F(HostCommandsTest, SecretsAreKeptReadAndForgottenByKey) {
    // A key that is not kept answers null as a success, so the page can tell "nothing stored" from
    // a failing store.
    EXPECT_EQ(run("secret_get", R"({"key":"vantle-session"})"), "null");
    // Quotes, a line break and non-ASCII text come back as the same JSON string.
    const std::string text = "{\"refresh\":\"a\\\"b\",\n\"name\":\"Zoë\"}";
    // The value is JSON text itself, so dump() escapes its quotes and line break a second time.
    // The store must receive the text after exactly one decoding, as the next check shows.
    EXPECT_EQ(run("secret_set", nlohmann::json{{"key", "vantle-session"}, {"value", text}}.dump()), "null");
    EXPECT_EQ(fake.secrets.kept.at("vantle-session"), text);
    auto read = run("secret_get", R"({"key":"vantle-session"})");
    ASSERT_TRUE(read) << read.error();
    // Compared after parsing, because a JSON string may carry ë either directly or as an escape
    // and both are correct.
    EXPECT_EQ(nlohmann::json::parse(*read), text);
    EXPECT_EQ(run("secret_get", R"({"key":"other"})"), "null");

    EXPECT_EQ(run("secret_delete", R"({"key":"vantle-session"})"), "null");
    EXPECT_TRUE(fake.secrets.kept.empty());
    EXPECT_EQ(run("secret_get", R"({"key":"vantle-session"})"), "null");
    // Forgetting what is not kept is not an error.
    EXPECT_EQ(run("secret_delete", R"({"key":"vantle-session"})"), "null");
}

TEST_F(HostCommandsTest, SecretCommandsRefuseBadArgumentsAndPassFailuresOn) {
    const std::pair<const char*, const char*> refused[] = {
        {R"({})", R"(invalid arguments for command secret_get: "key": missing argument)"},
        {R"({"key":""})", R"(invalid arguments for command secret_get: "key": must not be empty)"},
        {R"({"key":3})", R"(invalid arguments for command secret_get: "key": expected a string)"},
    };
    for (const auto& [args, error] : refused) {
        auto reply = run("secret_get", args);
        ASSERT_FALSE(reply) << args;
        EXPECT_EQ(reply.error(), error) << args;
    }
    auto no_value = run("secret_set", R"({"key":"vantle-session"})");
    ASSERT_FALSE(no_value);
    EXPECT_EQ(no_value.error(), R"(invalid arguments for command secret_set: "value": missing argument)");
    // An object is refused rather than turned into text, so the page has to serialise its value
    // first.
    auto not_text = run("secret_set", R"({"key":"vantle-session","value":{"a":1}})");
    ASSERT_FALSE(not_text);
    EXPECT_EQ(not_text.error(), R"(invalid arguments for command secret_set: "value": expected a string)");
    // Neither refused secret_set may leave anything behind under the key.
    EXPECT_TRUE(fake.secrets.kept.empty());

    // From here on the fake store fails with this text. The arguments below are all valid, so each
    // error must come from the store.
    fake.secrets.failure = "the secret store could not read the secret: locked";
    // std::pair deduces const char* for both literals whatever their length, which gives the three
    // elements the one type the list needs.
    for (const auto& [command, args] :
         {std::pair{"secret_get", R"({"key":"k"})"}, std::pair{"secret_set", R"({"key":"k","value":"v"})"},
          std::pair{"secret_delete", R"({"key":"k"})"}}) {
        auto reply = run(command, args);
        ASSERT_FALSE(reply) << command;
        // The text speaks of reading even for set and delete, which shows that the shell passes it
        // on unaltered.
        EXPECT_EQ(reply.error(), *fake.secrets.failure) << command;
    }
}

TEST_F(HostCommandsTest, ServerAddressSetSaysWhetherThePageMustLoadAgain) {
    (void)fake.server_address.policy_for_page();
    // The page's policy has already been handed out above, so this address on the local machine
    // asks for a reload, while the https address after it does not.
    EXPECT_EQ(run("server_address_set", R"({"url":"http://127.0.0.1:8787"})"), "true");
    EXPECT_EQ(run("server_address_set", R"({"url":"https://tasks.example.org"})"), "false");
    // An answer of "false" still stores the new address; it only spares the reload.
    EXPECT_EQ(fake.server_address.origin(), "https://tasks.example.org");
    // The first refusal is about the arguments and names the command; the second is about the
    // address and carries its own text without that prefix.
    const std::pair<const char*, const char*> refused[] = {
        {R"({})", R"(invalid arguments for command server_address_set: "url": missing argument)"},
        {R"({"url":"app://vantle"})", "the server address must be an http:// or https:// address"},
    };
    for (const auto& [args, error] : refused) {
        auto reply = run("server_address_set", args);
        ASSERT_FALSE(reply) << args;
        EXPECT_EQ(reply.error(), error) << args;
    }
}

} // namespace
