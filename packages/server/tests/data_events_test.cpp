// The change hook: every change of a person's data publishes one event after it is committed; reads, refused
// requests and replayed creations publish none. The routes run in this process on a real SQLite file so the
// test can hold the hook.

#include "config.hpp"
#include "data/data_routes.hpp"
#include "database.hpp"
#include "schema.hpp"
#include "test_support.hpp"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

#include <gtest/gtest.h>

#include <mutex>

namespace vantle::server::testing {
namespace {

struct Published {
    std::string user_id;
    nlohmann::json event;
};

class RecordingEvents final : public ChangeEvents {
public:
    void publish(const std::string& user_id, const ChangeEvent& event) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back({user_id, event.to_json()});
    }
    std::vector<Published> take() {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_events, {});
    }

private:
    std::mutex m_mutex;
    std::vector<Published> m_events;
};

class ChangeHook : public ::testing::Test {
protected:
    void SetUp() override {
        db = Database::open("sqlite:" + (dir.path() / "hook.db").string());
        db->migrate(schema_migrations());
        db->run_sync([](Connection& c) {
            for (const char* id : {"user-a", "user-b"}) {
                c.exec("INSERT INTO users (id, email, name, password_hash, created_at, updated_at) "
                       "VALUES ($1, $2, $1, 'x', 0, 0)",
                       {std::string(id), std::string(id) + "@example.com"});
                c.exec("INSERT INTO projects (id, owner_id, name, color, is_inbox) VALUES ($1, $2, 'Inbox', "
                       "'#9aa3a8', 1)",
                       {std::string("inbox-") + id, std::string(id)});
            }
        });
        ctx.emplace(ServerContext{config, *db, events});
        router.add(data_routes(*ctx));
        // The account's sign-in is not under test here: the caller is whoever the header names.
        router.set_authenticator([](Request& req) -> boost::asio::awaitable<std::optional<Response>> {
            req.user_id = std::string(req.headers.get("X-Test-User").value_or("user-a"));
            co_return std::nullopt;
        });
    }

    Response call(Method method, const std::string& path, const std::string& body = {},
                  HeaderList headers = {}) {
        auto m = router.match(method, path);
        EXPECT_TRUE(m.has_value()) << path;
        Request req;
        req.method = method;
        req.path = path;
        req.params = m->params;
        req.body = body;
        req.instance = "instance-1";
        req.headers.set("Content-Type", "application/json");
        for (auto& [name, value] : headers) {
            req.headers.set(name, value);
        }
        boost::asio::io_context io;
        auto answer = boost::asio::co_spawn(io, router.handle(*m, req), boost::asio::use_future);
        io.run();
        return answer.get();
    }

    TempDir dir;
    Config config;
    RecordingEvents events;
    std::unique_ptr<Database> db;
    std::optional<ServerContext> ctx;
    Router router;
};

TEST_F(ChangeHook, EachChangePublishesOneEventAndNothingElseDoes) {
    auto created = call(Method::Post, "/v1/tasks", R"({"title":"Plan"})", {{"Idempotency-Key", "k"}});
    ASSERT_EQ(created.status, 201) << created.body;
    const auto task = nlohmann::json::parse(created.body);
    const std::string id = task["id"];
    auto published = events.take();
    ASSERT_EQ(published.size(), 1U);
    EXPECT_EQ(published[0].user_id, "user-a");
    EXPECT_EQ(published[0].event, nlohmann::json({{"type", "changed"},
                                                  {"origin", "instance-1"},
                                                  {"actorId", "user-a"},
                                                  {"taskId", id},
                                                  {"projectId", "inbox-user-a"}}));

    // A replayed creation, reads, refused requests and another person's id publish nothing.
    EXPECT_EQ(call(Method::Post, "/v1/tasks", R"({"title":"Plan"})", {{"Idempotency-Key", "k"}}).status, 201);
    EXPECT_EQ(call(Method::Get, "/v1/tasks").status, 200);
    EXPECT_EQ(call(Method::Get, "/v1/sync").status, 200);
    EXPECT_EQ(call(Method::Post, "/v1/tasks", R"({"title":""})").status, 400);
    EXPECT_EQ(call(Method::Patch, "/v1/tasks/" + id, R"({"title":"x"})", {{"X-Test-User", "user-b"}}).status,
              404);
    EXPECT_TRUE(events.take().empty());

    struct Change {
        Method method;
        std::string path;
        std::string body;
    };
    const std::vector<Change> changes = {
        {Method::Patch, "/v1/tasks/" + id, R"({"priority":1})"},
        {Method::Post, "/v1/projects", R"({"name":"Home","color":"#112233"})"},
        {Method::Post, "/v1/goals", R"({"title":"Read"})"},
        {Method::Post, "/v1/notes", R"({"kind":"note"})"},
        {Method::Post, "/v1/notifications/read", R"({"all":true})"},
        {Method::Delete, "/v1/tasks/" + id, ""},
    };
    for (const auto& c : changes) {
        auto r = call(c.method, c.path, c.body);
        EXPECT_LT(r.status, 300) << c.path << " → " << r.body;
        auto one = events.take();
        ASSERT_EQ(one.size(), 1U) << c.path;
        EXPECT_EQ(one[0].event["actorId"], "user-a");
        EXPECT_EQ(one[0].event["origin"], "instance-1");
    }
}

} // namespace
} // namespace vantle::server::testing
