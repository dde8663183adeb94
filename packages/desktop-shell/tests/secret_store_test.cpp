#include "secret_store.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using vantle::shell::SecretServiceStore;

namespace {

// These talk to a real Secret Service. They run only inside with_keyring.sh (a private session bus
// with its own unlocked keyring), never against the keyring of the person running the tests.
class SecretServiceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("VANTLE_TEST_KEYRING") == nullptr) {
            GTEST_SKIP() << "needs the private keyring of tests/with_keyring.sh (ctest runs it there)";
        }
    }
    SecretServiceStore store;
};

TEST_F(SecretServiceStoreTest, KeepsReplacesAndForgetsAValueByKey) {
    ASSERT_EQ(store.get("vantle-session"), std::nullopt);

    const std::string first = R"({"access":"a1","refresh":"r1","user":{"name":"Zoë"}})";
    ASSERT_TRUE(store.set("vantle-session", first));
    EXPECT_EQ(store.get("vantle-session"), first);

    // A second save replaces the item rather than adding one beside it.
    ASSERT_TRUE(store.set("vantle-session", "second"));
    EXPECT_EQ(store.get("vantle-session"), "second");

    // Keys are apart from each other.
    ASSERT_TRUE(store.set("vantle-other", "kept"));
    ASSERT_TRUE(store.remove("vantle-session"));
    EXPECT_EQ(store.get("vantle-session"), std::nullopt);
    EXPECT_EQ(store.get("vantle-other"), "kept");

    EXPECT_TRUE(store.remove("vantle-session"));
    ASSERT_TRUE(store.remove("vantle-other"));
}

TEST_F(SecretServiceStoreTest, AValueSurvivesANewStoreObject) {
    ASSERT_TRUE(SecretServiceStore().set("vantle-session", "across runs"));
    EXPECT_EQ(SecretServiceStore().get("vantle-session"), "across runs");
    ASSERT_TRUE(store.remove("vantle-session"));
}

} // namespace
