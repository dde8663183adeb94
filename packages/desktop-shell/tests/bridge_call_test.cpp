/*
 * Checks how the JSON text of one page call is split into a command name and the JSON text of its
 * arguments. A good call yields both parts; a bad one yields only a message, which the tests
 * compare word for word.
 */
#include "bridge_call.hpp"

#include <gtest/gtest.h>

using namespace vantle::shell;

TEST(BridgeCall, DecodesCommandAndArgumentsKeepingKeyOrder) {
    auto call =
        parse_bridge_call(R"({"cmd":"add_task","args":{"input":{"title":"x","dueDate":"2026-12-15"}}})");
    ASSERT_TRUE(call) << call.error();
    EXPECT_EQ(call->command, "add_task");
    // Sorted keys would put dueDate before title, so this comparison fails if decoding reorders
    // the object.
    EXPECT_EQ(call->args_json, R"({"input":{"title":"x","dueDate":"2026-12-15"}})");
}

TEST(BridgeCall, MissingOrNullArgumentsBecomeAnEmptyObject) {
    for (const char* text : {R"({"cmd":"list_tasks"})", R"({"cmd":"list_tasks","args":null})"}) {
        auto call = parse_bridge_call(text);
        ASSERT_TRUE(call) << text;
        EXPECT_EQ(call->args_json, "{}");
    }
}

TEST(BridgeCall, RejectsMalformedCallsWithAMessage) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"not json", "invalid host call: expected {\"cmd\": string, \"args\": object}"},
        {"[1,2]", "invalid host call: expected {\"cmd\": string, \"args\": object}"},
        {R"({"args":{}})", "invalid host call: the command name must be a string"},
        {R"({"cmd":7})", "invalid host call: the command name must be a string"},
        {R"({"cmd":"add_task","args":[1]})",
         "invalid arguments for command add_task: expected a JSON object"},
        {R"({"cmd":"add_task","args":"x"})",
         "invalid arguments for command add_task: expected a JSON object"},
    };
    for (const auto& c : cases) {
        auto call = parse_bridge_call(c.text);
        // Stops the test here if a bad call is accepted, because error() may only be read when
        // there is no value.
        ASSERT_FALSE(call) << c.text;
        EXPECT_EQ(call.error(), c.message) << c.text;
    }
}
