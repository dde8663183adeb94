#include "bundle.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace vantle::shell;

// This test program carries no embedded files: exactly the situation of a build without an icon.
TEST(Bundle, ABuildWithoutItsIconStopsWithBundleIconMissing) {
    auto dir = std::filesystem::temp_directory_path() / "vantle-bundle-test";
    auto icon = export_icon(dir);
    ASSERT_FALSE(icon);
    EXPECT_EQ(icon.error(), "bundle icon missing");
    EXPECT_FALSE(std::filesystem::exists(dir / "app.vantle.windows.png"));
    EXPECT_EQ(lookup_interface_file("/index.html"), nullptr);
    EXPECT_EQ(shell_script("bridge.js"), "");
}
