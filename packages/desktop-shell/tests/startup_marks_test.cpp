#include "startup_marks.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

using namespace vantle::shell;

namespace {

// Sets the two variables for one test and restores their absence afterwards.
class StartupMarksTest : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("VANTLE_STARTUP_MARKS");
        unsetenv("VANTLE_T0_NS");
    }
    static void enable(std::optional<long long> t0_ns) {
        setenv("VANTLE_STARTUP_MARKS", "1", 1);
        if (t0_ns) {
            setenv("VANTLE_T0_NS", std::to_string(*t0_ns).c_str(), 1);
        } else {
            unsetenv("VANTLE_T0_NS");
        }
    }
    static std::string printed(const StartupMarks& marks) {
        testing::internal::CaptureStderr();
        marks.mark("first-call list_tasks");
        marks.dispatch_time("list_tasks", StartupMarks::now_ns() - 2'000'000);
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(StartupMarksTest, PrintsTheLinesTheBenchmarksReadCountingFromT0) {
    // t0 two and a half seconds ago: the mark reads 2500.x milliseconds.
    enable(StartupMarks::now_ns() - 2'500'000'000LL);
    StartupMarks marks;
    EXPECT_TRUE(marks.enabled());
    std::string out = printed(marks);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(out, m,
                                 std::regex("vantle-mark first-call list_tasks (\\d+\\.\\d)\n"
                                            "vantle-dispatch list_tasks (\\d+\\.\\d{3})\n")))
        << out;
    EXPECT_GE(std::stod(m[1]), 2500.0);
    EXPECT_LT(std::stod(m[1]), 2500.0 + 60'000.0);
    EXPECT_GE(std::stod(m[2]), 2.0);
}

TEST_F(StartupMarksTest, QuietUnlessAskedFor) {
    setenv("VANTLE_T0_NS", "1", 1);
    StartupMarks marks;
    EXPECT_FALSE(marks.enabled());
    EXPECT_EQ(printed(marks), "");
}

TEST_F(StartupMarksTest, WithoutT0CountsFromNowOrStaysQuiet) {
    enable(std::nullopt);
    StartupMarks from_now;
    EXPECT_TRUE(from_now.enabled());
    std::smatch m;
    std::string out = printed(from_now);
    ASSERT_TRUE(std::regex_search(out, m, std::regex("^vantle-mark first-call list_tasks (\\d+\\.\\d)\n")))
        << out;
    EXPECT_LT(std::stod(m[1]), 60'000.0);

    // The launcher's mark means nothing without the moment the benchmark started it.
    StartupMarks quiet(StartupMarks::WithoutT0::StayQuiet);
    EXPECT_FALSE(quiet.enabled());
    EXPECT_EQ(printed(quiet), "");
}

} // namespace
