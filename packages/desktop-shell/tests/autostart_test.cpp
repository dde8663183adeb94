/*
 * Checks how the program's login autostart entry is written, read back and removed, and how a
 * program path is quoted for its Exec line. The fixture gives each test a fresh folder in place of
 * the user's config folder, so no real session setting is touched. The quoting test needs no
 * fixture, as it works on text alone and undoes the quoting with GLib's own readers.
 */
#include "autostart.hpp"

#include "glib_ptr.hpp"

#include <gtest/gtest.h>

#include <glib.h>

#include <fstream>
#include <sstream>

using namespace vantle::shell;

namespace {

class AutostartTest : public ::testing::Test {
protected:
    void SetUp() override {
        GCharPtr dir(g_dir_make_tmp("vantle-autostart-XXXXXX", nullptr));
        // A fatal failure here makes GoogleTest skip the test body, so no test runs with an empty
        // m_dir.
        ASSERT_NE(dir, nullptr);
        m_dir = dir.get();
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::filesystem::path m_dir;
};

std::string read(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

TEST_F(AutostartTest, EnableWritesAnEntryThatStartsHiddenAndDisableRemovesIt) {
    Autostart autostart(m_dir, "/opt/vantle/bin/vantle");
    EXPECT_FALSE(autostart.is_enabled());
    EXPECT_EQ(autostart.entry_path(), m_dir / "autostart" / "app.vantle.windows.desktop");

    ASSERT_TRUE(autostart.enable());
    EXPECT_TRUE(autostart.is_enabled());
    auto text = read(autostart.entry_path());
    // The newline is part of the search, so nothing may follow --hidden on the line.
    EXPECT_NE(text.find("Exec=/opt/vantle/bin/vantle --hidden\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);

    ASSERT_TRUE(autostart.disable());
    EXPECT_FALSE(autostart.is_enabled());
    EXPECT_FALSE(std::filesystem::exists(autostart.entry_path()));
    // Disabling what is not there is not an error.
    EXPECT_TRUE(autostart.disable());
}

TEST_F(AutostartTest, AnEntrySwitchedOffBySessionSettingsCountsAsDisabled) {
    Autostart autostart(m_dir, "/usr/bin/vantle");
    ASSERT_TRUE(autostart.enable());
    // The temporary stream closes at the end of this statement, so the line is on disk before
    // is_enabled() looks. The entry file still exists, so its presence alone must not count as
    // enabled.
    std::ofstream(autostart.entry_path(), std::ios::app) << "Hidden=true\n";
    EXPECT_FALSE(autostart.is_enabled());
}

TEST(ExecQuoting, QuotesReservedCharactersTwice) {
    EXPECT_EQ(quote_exec_argument("/usr/bin/vantle"), "/usr/bin/vantle");
    EXPECT_EQ(quote_exec_argument("/home/a b/vantle"), "\"/home/a b/vantle\"");
    // Inside quotes `$` gets a backslash, which the key file format then doubles.
    EXPECT_EQ(quote_exec_argument("/x/$HOME/v"), "\"/x/\\\\$HOME/v\"");
    // The key file reading of the entry gives back the Exec rules' form.
    GKeyFilePtr file(g_key_file_new());
    std::string data = "[Desktop Entry]\nExec=" + quote_exec_argument("/a \"b\"/v") + " --hidden\n";
    ASSERT_TRUE(g_key_file_load_from_data(file.get(), data.c_str(), data.size(), G_KEY_FILE_NONE, nullptr));
    // This read halves the doubled backslashes; g_shell_parse_argv then removes the quotes and the
    // remaining backslashes, leaving two arguments.
    GCharPtr exec(g_key_file_get_string(file.get(), "Desktop Entry", "Exec", nullptr));
    gint argc = 0;
    GPtr<gchar*, g_strfreev> argv;
    ASSERT_TRUE(g_shell_parse_argv(exec.get(), &argc, out_arg(argv), nullptr));
    ASSERT_EQ(argc, 2);
    EXPECT_STREQ(argv.get()[0], "/a \"b\"/v");
    EXPECT_STREQ(argv.get()[1], "--hidden");
}
