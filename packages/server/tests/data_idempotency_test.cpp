// Creations sent twice with one Idempotency-Key make one record and answer the first answer again.

#include "data_api.hpp"

namespace vantle::server::testing {
namespace {

class Idempotency : public DataApiTest {};

std::string png() {
    return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(32, '\x01');
}

TEST_P(Idempotency, RepeatedKeyCreatesOnceAndReplaysTheAnswer) {
    auto a = sign_up("ann");
    auto project = a.create("/v1/projects", {{"name", "Home"}, {"color", "#112233"}});
    const std::string project_id = project["id"];
    auto task = a.create("/v1/tasks", {{"title", "Host"}});
    const std::string task_id = task["id"];

    struct Case {
        std::string target;
        std::string body;
        std::string content_type;
        std::string list; // where the records show, and the key holding the array when not the whole answer
        std::string list_key;
    };
    const std::string form = form_with_file("bb", "file", "a.txt", "text/plain", "hello");
    const std::vector<Case> cases = {
        {"/v1/tasks", R"({"title":"Once"})", "application/json", "/v1/tasks", ""},
        {"/v1/projects", R"({"name":"Once","color":"#000000"})", "application/json", "/v1/projects", ""},
        {"/v1/projects/" + project_id + "/sections", R"({"name":"Once"})", "application/json", "/v1/sections",
         ""},
        {"/v1/goals", R"({"title":"Once"})", "application/json", "/v1/goals", "goals"},
        {"/v1/notes", R"({"kind":"note","title":"Once"})", "application/json", "/v1/notes", ""},
        {"/v1/tasks/" + task_id + "/attachments", form, "multipart/form-data; boundary=bb",
         "/v1/tasks/" + task_id + "/attachments", ""},
        {"/v1/images", png(), "image/png", "", ""},
    };
    auto count = [&](const Case& c) -> std::size_t {
        if (c.list.empty()) {
            return 0;
        }
        auto list = a.get(c.list).json();
        return (c.list_key.empty() ? list : list[c.list_key]).size();
    };
    for (const auto& c : cases) {
        const std::size_t before = count(c);
        auto first =
            a.send("POST", c.target, c.body, c.content_type, {{"Idempotency-Key", "key-" + c.target}});
        ASSERT_EQ(first.status, 201) << c.target << " → " << first.body;
        auto again =
            a.send("POST", c.target, c.body, c.content_type, {{"Idempotency-Key", "key-" + c.target}});
        EXPECT_EQ(again.status, first.status) << c.target;
        EXPECT_EQ(again.body, first.body) << c.target;
        if (!c.list.empty()) {
            EXPECT_EQ(count(c), before + 1) << c.target;
        }
        auto fresh =
            a.send("POST", c.target, c.body, c.content_type, {{"Idempotency-Key", "other-" + c.target}});
        EXPECT_EQ(fresh.status, 201) << c.target;
        EXPECT_NE(fresh.body, first.body) << "another key makes another record: " << c.target;
    }
}

TEST_P(Idempotency, KeysBelongToOneAccount) {
    auto a = sign_up("ann");
    auto b = sign_up("bob");
    auto first = a.post("/v1/tasks", {{"title", "Ann's"}}, {{"Idempotency-Key", "shared"}});
    auto second = b.post("/v1/tasks", {{"title", "Bob's"}}, {{"Idempotency-Key", "shared"}});
    ASSERT_EQ(first.status, 201);
    ASSERT_EQ(second.status, 201);
    EXPECT_EQ(second.json()["title"], "Bob's") << "never another account's answer";
    EXPECT_EQ(a.get("/v1/tasks").json().size(), 1U);
    EXPECT_EQ(b.get("/v1/tasks").json().size(), 1U);
}

TEST_P(Idempotency, RefusedCreationsAreNotKept) {
    auto a = sign_up("ann");
    auto refused = a.post("/v1/tasks", {{"title", " "}}, {{"Idempotency-Key", "k1"}});
    EXPECT_EQ(refused.status, 400);
    auto fixed = a.post("/v1/tasks", {{"title", "Now with a title"}}, {{"Idempotency-Key", "k1"}});
    EXPECT_EQ(fixed.status, 201) << fixed.body;

    auto bad_key = a.post("/v1/tasks", {{"title", "x"}}, {{"Idempotency-Key", std::string(201, 'k')}});
    EXPECT_EQ(bad_key.status, 400);
    EXPECT_EQ(a.get("/v1/tasks").json().size(), 1U);
}

VANTLE_DATA_BACKENDS(Idempotency);

} // namespace
} // namespace vantle::server::testing
