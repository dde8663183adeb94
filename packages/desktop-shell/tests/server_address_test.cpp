#include "server_address.hpp"

#include "test_support.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

using namespace vantle::shell;

namespace {

TEST(ServerOrigin, KeepsSchemeHostAndPortOfWebAddressesOnly) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"http://127.0.0.1:8787", "http://127.0.0.1:8787"},
        {"http://127.0.0.1:8787/v1/tasks?x=1", "http://127.0.0.1:8787"},
        {"HTTPS://Tasks.Example.ORG/", "https://tasks.example.org"},
        {"https://tasks.example.org:443", "https://tasks.example.org"},
        {"http://tasks.example.org:80/", "http://tasks.example.org"},
        {"https://tasks.example.org:80", "https://tasks.example.org:80"},
        {"http://[::1]:8787", "http://[::1]:8787"},
        {"ftp://tasks.example.org", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"https://user:pw@tasks.example.org", std::nullopt},
        {"tasks.example.org", std::nullopt},
        {"http://", std::nullopt},
        {"https://a b.org", std::nullopt},
        // A policy source list is split at blanks and semicolons: nothing may smuggle another source in.
        {"https://a.org; connect-src *", std::nullopt},
        {"https://a.org;connect-src:1", std::nullopt},
        {"https://a.org%3Bx", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [url, origin] : cases) {
        EXPECT_EQ(server_origin(url), origin) << url;
    }
}

class ServerAddressTest : public ::testing::Test {
protected:
    vantle::test::TempDir dir;
    std::filesystem::path file() const { return dir.path() / "vantle" / "server-address"; }
};

TEST_F(ServerAddressTest, TheDefaultServesUntilAnotherIsChosenAndTheChoiceOutlivesTheRun) {
    ServerAddress first(file(), "http://127.0.0.1:8787");
    EXPECT_EQ(first.origin(), "http://127.0.0.1:8787");
    EXPECT_NE(
        first.policy_for_page().find("connect-src 'self' ipc: http://ipc.localhost http://127.0.0.1:8787"),
        std::string::npos);
    // The policy in force already allows the default: no new load needed.
    EXPECT_EQ(first.choose("http://127.0.0.1:8787/"), true);
    // Another server: kept at once, but the page runs under the old policy until it loads again.
    EXPECT_EQ(first.choose("https://tasks.example.org/api"), false);
    EXPECT_EQ(first.origin(), "https://tasks.example.org");
    EXPECT_NE(first.policy_for_page().find("https://tasks.example.org"), std::string::npos);
    EXPECT_EQ(first.choose("https://tasks.example.org"), true);

    ServerAddress next(file(), "http://127.0.0.1:8787");
    EXPECT_EQ(next.origin(), "https://tasks.example.org");
    const auto policy = next.policy_for_page();
    EXPECT_EQ(policy.find("127.0.0.1"), std::string::npos);
}

TEST_F(ServerAddressTest, TheReleaseFeedStaysReachableWhateverServerIsChosen) {
    ServerAddress address(file(), "http://127.0.0.1:8787",
                          "https://releases.example.org/vantle/releases.json");
    EXPECT_NE(address.policy_for_page().find("http://127.0.0.1:8787 https://releases.example.org"),
              std::string::npos);
    EXPECT_EQ(address.choose("https://tasks.example.org"), false);
    const auto policy = address.policy_for_page();
    EXPECT_NE(policy.find("https://tasks.example.org https://releases.example.org"), std::string::npos);
    EXPECT_EQ(address.policy(), policy);
    // No feed, or one that is not a web address, adds nothing (the chosen server is kept in the file).
    for (const char* feed : {"", "file:///etc/releases.json", "https://a.org; connect-src *"}) {
        const auto none = ServerAddress(file(), "http://127.0.0.1:8787", feed).policy();
        EXPECT_EQ(none.substr(none.find("connect-src")),
                  "connect-src 'self' ipc: http://ipc.localhost https://tasks.example.org")
            << feed;
    }
}

TEST_F(ServerAddressTest, ABadAddressIsRefusedAndChangesNothing) {
    ServerAddress address(file(), "http://127.0.0.1:8787");
    (void)address.policy_for_page();
    auto refused = address.choose("file:///etc/passwd");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "the server address must be an http:// or https:// address");
    EXPECT_EQ(address.origin(), "http://127.0.0.1:8787");
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(ServerAddressTest, AnUnreadableSavedAddressFallsBackToTheDefault) {
    std::filesystem::create_directories(file().parent_path());
    std::ofstream(file()) << "not an address\n";
    EXPECT_EQ(ServerAddress(file(), "http://127.0.0.1:8787").origin(), "http://127.0.0.1:8787");
}

TEST_F(ServerAddressTest, AFailedSaveIsReportedAndTheOldAddressStays) {
    // The folder the file goes in cannot be made where a file stands.
    std::ofstream(dir.path() / "vantle") << "a file";
    ServerAddress address(file(), "http://127.0.0.1:8787");
    auto failed = address.choose("https://tasks.example.org");
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("could not keep the server address"), std::string::npos);
    EXPECT_EQ(address.origin(), "http://127.0.0.1:8787");
}

} // namespace
