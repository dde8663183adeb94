/*
 * Runs the validators on accepted and refused input and compares plain strings. A helper turns a
 * result into the stored form, "ok" or the refusal message, so one comparison checks the decision
 * and its wording together.
 */
#include "vantle/rules/validate.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantle::rules {
namespace {

// The stored form, or the message of the refusal.
template <typename T> std::string outcome(const Checked<T>& checked) {
    if (!checked) {
        return "refused: " + checked.error().message;
    }
    // A void result has no value to return, so the choice must be made at compile time; with a
    // plain if, the other branch would not compile for it.
    if constexpr (std::is_void_v<T>) {
        return "ok";
    } else {
        return *checked;
    }
}

// The same input goes through three validators, which must agree on trimming and differ only in
// their message. The no-break and ideographic spaces show that more than ASCII blanks are removed.
TEST(Validate, NamesAreTrimmedAndMayNotBeBlank) {
    struct Row {
        std::string_view raw;
        std::string title;
        std::string project;
        std::string section;
    };
    const std::vector<Row> rows = {
        {"  Buy milk\u00A0", "Buy milk", "Buy milk", "Buy milk"},
        {"a", "a", "a", "a"},
        {" \t\u3000", "refused: title is required", "refused: project name is required",
         "refused: section name is required"},
        {"", "refused: title is required", "refused: project name is required",
         "refused: section name is required"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.raw));
        EXPECT_EQ(outcome(task_title(row.raw)), row.title);
        EXPECT_EQ(outcome(project_name(row.raw)), row.project);
        EXPECT_EQ(outcome(section_name(row.raw)), row.section);
    }
}

// Tests values on both sides of each limit: 1 and 4 against 0 and 5, and 40 bytes against 41.
TEST(Validate, RangesAndOrder) {
    for (int p : {1, 4}) {
        EXPECT_EQ(outcome(task_priority(p)), "ok") << p;
    }
    for (int p : {0, 5, -1}) {
        EXPECT_EQ(outcome(task_priority(p)), "refused: priority must be 1-4") << p;
    }
    EXPECT_EQ(outcome(project_icon(std::string(40, 'x'))), "ok");
    EXPECT_EQ(outcome(project_icon(std::string(41, 'x'))), "refused: unknown icon");

    const std::string before_due = "refused: the start must be on or before the due date";
    // Equal dates pass, so a task may start on the day it is due.
    EXPECT_EQ(outcome(start_and_due("2025-03-10", "2025-03-10")), "ok");
    EXPECT_EQ(outcome(start_and_due("2025-03-09", "2025-03-10")), "ok");
    EXPECT_EQ(outcome(start_and_due("2025-03-11", "2025-03-10")), before_due);
    EXPECT_EQ(outcome(start_and_due(std::nullopt, "2025-03-10")), "ok");
    EXPECT_EQ(outcome(start_and_due("2025-03-11", std::nullopt)), "ok");
}

// Accepted rules come back rewritten, not as typed. "Daily" is refused because short words are
// case-sensitive, although keys such as freq are not.
TEST(Validate, RepeatRulesAreStoredCanonical) {
    EXPECT_EQ(outcome(repeat_rule_text(" freq=weekly;byday=fr,mo ")), "FREQ=WEEKLY;BYDAY=MO,FR");
    EXPECT_EQ(outcome(repeat_rule_text("FREQ=WEEKLY;INTERVAL=2")), "biweekly");
    EXPECT_EQ(outcome(repeat_rule_text("Daily")), "refused: unknown repeat rule");
    EXPECT_EQ(outcome(repeat_rule_text("FREQ=DAILY;")), "refused: unknown repeat rule");
}

} // namespace
} // namespace vantle::rules
