#include "vantle/rules/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace vantle::rules::text {
namespace {

TEST(Trim, TakesOffTheBlanksOfEachSet) {
    struct Row {
        std::string_view in;
        Blanks blanks;
        std::string_view out;
    };
    const std::vector<Row> rows = {
        {" \t\r\n\fa b\u00A0\u3000", Blanks::Spaces, "a b"},
        {"\u2028\u2029\u202F\u205F\u1680\u2000\u200Ax\u2007", Blanks::Spaces, "x"},
        // Vertical tab and next line are blanks only of the White_Space set.
        {"\vx\u0085", Blanks::Spaces, "\vx\u0085"},
        {"\vx\u0085", Blanks::WhiteSpace, "x"},
        // Not blanks: zero-width space, the old Mongolian vowel separator, the byte-order mark.
        {"\u200Bx\u180E\uFEFF", Blanks::WhiteSpace, "\u200Bx\u180E\uFEFF"},
        {"   ", Blanks::Spaces, ""},
        {"", Blanks::Spaces, ""},
        // Broken UTF-8 is never a blank, and a blank's bytes cut short are not one either.
        {"\xE2\x80 x \xE2\x80", Blanks::Spaces, "\xE2\x80 x \xE2\x80"},
        {"\xA0x\xC2", Blanks::Spaces, "\xA0x\xC2"},
        // A continuation byte before a final blank does not hide it.
        {"x\x80\u3000", Blanks::Spaces, "x\x80"},
        {"\xC2\u00A0", Blanks::Spaces, "\xC2"},
        {"é ", Blanks::Spaces, "é"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.in));
        EXPECT_EQ(trim(row.in, row.blanks), row.out);
    }
}

TEST(Trim, BlankAtGivesTheLengthOfTheBlank) {
    EXPECT_EQ(blank_at("a b", 1), 1u);
    EXPECT_EQ(blank_at("a\u3000", 1), 3u);
    EXPECT_EQ(blank_at("a\u0085", 1), 0u);
    EXPECT_EQ(blank_at("a\u0085", 1, Blanks::WhiteSpace), 2u);
    EXPECT_EQ(blank_at("ab", 1), 0u);
    EXPECT_EQ(blank_at("a", 1), 0u);
}

} // namespace
} // namespace vantle::rules::text
