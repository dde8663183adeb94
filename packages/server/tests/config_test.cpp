#include "config.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace vantle::server {
namespace {

struct FakeEnv {
    std::map<std::string, std::string> vars;
    EnvLookup lookup() const {
        return [this](const char* name) -> const char* {
            auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    }
};

std::expected<Config, std::string> parse(const std::vector<const char*>& args, const FakeEnv& env = {}) {
    return parse_config(args, env.lookup());
}

TEST(Config, DefaultsFollowTheDataFolder) {
    FakeEnv env{{{"HOME", "/home/p"}}};
    auto c = parse({}, env);
    ASSERT_TRUE(c.has_value());
    EXPECT_EQ(c->listen_host, "127.0.0.1");
    EXPECT_EQ(c->listen_port, 8787);
    EXPECT_EQ(c->database_url, "sqlite:/home/p/.local/share/vantle-server/server.db");
    EXPECT_EQ(c->public_url, "http://127.0.0.1:8787");
    env.vars["XDG_DATA_HOME"] = "/data";
    EXPECT_EQ(parse({}, env)->database_url, "sqlite:/data/vantle-server/server.db");
    env.vars["XDG_DATA_HOME"] = "relative/path"; // not absolute: ignored, as the base directory rules say
    EXPECT_EQ(parse({}, env)->database_url, "sqlite:/home/p/.local/share/vantle-server/server.db");
}

TEST(Config, CommandLineWinsOverEnvironment) {
    FakeEnv env{{{"HOME", "/h"},
                 {"VANTLE_SERVER_LISTEN", "0.0.0.0:9000"},
                 {"VANTLE_SERVER_DB", "postgresql://db/vantle"},
                 {"VANTLE_SERVER_CORS_ORIGIN", "https://a.example,https://b.example"}}};
    auto from_env = parse({}, env);
    ASSERT_TRUE(from_env.has_value());
    EXPECT_EQ(from_env->listen_host, "0.0.0.0");
    EXPECT_EQ(from_env->listen_port, 9000);
    EXPECT_EQ(from_env->database_url, "postgresql://db/vantle");
    EXPECT_EQ(from_env->cors_origins, (std::vector<std::string>{"https://a.example", "https://b.example"}));

    auto c = parse({"--listen", "127.0.0.1:0", "--db=sqlite:/tmp/x.db", "--cors-origin", "https://c.example",
                    "--cors-origin", "https://d.example", "--public-url", "https://tasks.example/",
                    "--mail-outbox", "/tmp/out"},
                   env);
    ASSERT_TRUE(c.has_value()) << c.error();
    EXPECT_EQ(c->listen_port, 0);
    EXPECT_EQ(c->database_url, "sqlite:/tmp/x.db");
    EXPECT_EQ(c->cors_origins, (std::vector<std::string>{"https://c.example", "https://d.example"}));
    EXPECT_EQ(c->public_url, "https://tasks.example");
    EXPECT_EQ(c->mail_outbox, std::filesystem::path("/tmp/out"));
    EXPECT_TRUE(parse({"--help"}, env)->help);
}

TEST(Config, ReminderPollAndLoopbackPush) {
    auto defaults = parse({});
    ASSERT_TRUE(defaults.has_value());
    EXPECT_EQ(defaults->reminder_poll, std::chrono::milliseconds(10'000));
    EXPECT_FALSE(defaults->push_http_loopback) << "plain http push endpoints stay refused unless asked for";
    FakeEnv env{{{"VANTLE_SERVER_REMINDER_POLL_MS", "250"}, {"VANTLE_SERVER_PUSH_HTTP_LOOPBACK", "on"}}};
    auto c = parse({}, env);
    ASSERT_TRUE(c.has_value()) << c.error();
    EXPECT_EQ(c->reminder_poll, std::chrono::milliseconds(250));
    EXPECT_TRUE(c->push_http_loopback);
    EXPECT_FALSE(parse({"--push-http-loopback", "off"}, env)->push_http_loopback);
}

TEST(Config, BadOptionsSayWhat) {
    const std::vector<std::vector<const char*>> bad = {
        {"--listen", "8787"},
        {"--listen", "host:99999"},
        {"--listen", "host:"},
        {"--listen", "host:12ab"},
        {"--db", "mysql://x"},
        {"--db"},
        {"--public-url", "ftp://x"},
        {"--smtp", "http://mail"},
        {"--tls-cert", "/c.pem"},
        {"--frobnicate"},
        {"--listen="},
        {"--reminder-poll-ms", "0"},
        {"--push-http-loopback", "yes"},
    };
    for (const auto& args : bad) {
        auto c = parse(args);
        ASSERT_FALSE(c.has_value()) << args[0];
        EXPECT_FALSE(c.error().empty());
    }
    // The bad value from the environment names the variable.
    FakeEnv env{{{"VANTLE_SERVER_LISTEN", "nonsense"}}};
    auto c = parse({}, env);
    ASSERT_FALSE(c.has_value());
    EXPECT_NE(c.error().find("VANTLE_SERVER_LISTEN"), std::string::npos) << c.error();
}

TEST(Config, ProgramExitsTwoOnABadOption) {
    const std::string cmd = std::string(VANTLE_SERVER_PATH) + " --listen nope >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string help = std::string(VANTLE_SERVER_PATH) + " --help >/dev/null 2>&1";
    EXPECT_EQ(WEXITSTATUS(std::system(help.c_str())), 0);
}

} // namespace
} // namespace vantle::server
