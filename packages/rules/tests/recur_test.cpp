/*
 * Pins how a repeat rule held as text moves a task from one due date to the next, and at which
 * instant its reminder then falls. A rule is parsed, the date step yields a new due date and a
 * rewritten rule, and the reminder step takes that new date as input. Due dates are local calendar
 * days while reminders are UTC instants, so the computer's zone links the two. That zone is the TZ
 * variable, which the whole process shares: the fixture saves and restores it, and a test that
 * needs another zone must switch before it calls the engine.
 */
#include "vantle/rules/recur.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace vantle::rules {
namespace {

// Reminders depend on the computer's zone, so every test names the zone it runs in and puts the old one back.
class RecurTest : public ::testing::Test {
protected:
    // The old value is copied into a string before the zone changes, because the pointer from
    // getenv may no longer be valid after setenv.
    void SetUp() override {
        if (const char* tz = std::getenv("TZ")) {
            m_saved_tz = tz;
        }
        // Etc names count the sign the other way round, so GMT-1 is an hour ahead of UTC: 09:00
        // here is 08:00Z.
        use_zone("Etc/GMT-1"); // UTC+01:00 all year
    }

    // Runs even when an ASSERT has left the test body early, so a failing row does not leak its
    // zone into the next test.
    void TearDown() override {
        if (m_saved_tz) {
            setenv("TZ", m_saved_tz->c_str(), 1);
        } else {
            // TZ was not set at all before the test. Setting it to an empty string would not be
            // the same, as that selects UTC instead of the system's default zone.
            unsetenv("TZ");
        }
        tzset();
    }

    // The C library may keep the zone it read earlier, so tzset must follow the change for the new
    // name to count.
    static void use_zone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    // Empty when TZ was unset before the test, which is kept apart from a TZ that was set to an
    // empty string.
    std::optional<std::string> m_saved_tz;
};

// Gives nothing when the text does not parse, so comparing two results also shows a rule that was
// refused.
std::optional<std::string> canonical(std::string_view text) {
    const auto rule = parse_repeat_rule(text);
    if (!rule) {
        return std::nullopt;
    }
    return format_repeat_rule(*rule);
}

// What completing a repeating task asks of the engine: the anchor is the due date, or the completion day when
// the task has none; the floor is the completion day.
struct HandOff {
    std::optional<NextOccurrence> next;
    std::optional<std::string> reminder;
};

// The completion day is the first ten characters of a UTC timestamp, so it is the UTC day and not
// the local one. That suits the rows using it, whose times lie well inside the day at UTC+1; the
// test of hand_off covers the case where the two days differ.
HandOff complete(std::string_view rule, std::string_view due, std::string_view completed_at,
                 std::optional<std::string_view> remind_at) {
    const std::string_view day = completed_at.substr(0, 10);
    const std::string_view anchor = due.empty() ? day : due;
    HandOff out;
    out.next = next_occurrence_date(rule, anchor, day);
    // A series that has ended has no due date to place a reminder on. Otherwise the reminder is
    // worked out from the rule before its COUNT was lowered, with the same anchor as the date
    // step, so that the distance between anchor and new due date is right.
    if (out.next) {
        out.reminder = next_reminder_time(rule, anchor, out.next->due_date, remind_at);
    }
    return out;
}

// Runs date step and reminder step together as one completion. An overdue daily task due on 1
// March and completed on the 10th goes straight to the 11th, without stopping at the days between.
TEST_F(RecurTest, WorkedExamplesInAFixedPlusOneZone) {
    struct Row {
        const char* rule;
        const char* due;
        const char* completed_at;
        std::optional<std::string_view> remind_at;
        std::optional<std::string> next_due; // nothing: the series ends
        const char* next_rule;
        std::optional<std::string> next_reminder;
    };
    // Every second week, counted from the week of the due date. Monday 3 March leads to Thursday
    // the 6th in the same week; from the 6th the week of the 10th is left out, so Monday the 17th
    // follows.
    const char* const mo_th = "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH";
    const std::vector<Row> rows = {
        {"daily", "2025-03-10", "2025-03-10T15:00:00.000Z", {}, "2025-03-11", "daily", {}},
        {"daily", "2025-03-01", "2025-03-10T08:00:00.000Z", {}, "2025-03-11", "daily", {}},
        {mo_th, "2025-03-03", "2025-03-03T10:00:00.000Z", {}, "2025-03-06", mo_th, {}},
        {mo_th, "2025-03-06", "2025-03-06T10:00:00.000Z", {}, "2025-03-17", mo_th, {}},
        {"monthly", "2025-01-31", "2025-01-31T10:00:00.000Z", {}, "2025-02-28", "monthly", {}},
        {"monthly", "2025-02-28", "2025-02-28T10:00:00.000Z", {}, "2025-03-28", "monthly", {}},
        {"yearly", "2024-02-29", "2024-02-29T10:00:00.000Z", {}, "2025-02-28", "yearly", {}},
        {"FREQ=DAILY;COUNT=3",
         "2025-03-10",
         "2025-03-10T10:00:00.000Z",
         {},
         "2025-03-11",
         "FREQ=DAILY;COUNT=2",
         {}},
        {"FREQ=DAILY;COUNT=1", "2025-03-12", "2025-03-12T10:00:00.000Z", {}, {}, "", {}},
        {"FREQ=DAILY;UNTIL=2025-03-12", "2025-03-12", "2025-03-12T10:00:00.000Z", {}, {}, "", {}},
        {"FREQ=DAILY;AT=09:00",
         "2025-03-10",
         "2025-03-10T10:00:00.000Z",
         {},
         "2025-03-11",
         "FREQ=DAILY;AT=09:00",
         "2025-03-11T08:00:00.000Z"},
        {"weekly", "2025-03-03", "2025-03-03T10:00:00.000Z", "2025-03-03T07:30:00.000Z", "2025-03-10",
         "weekly", "2025-03-10T07:30:00.000Z"},
        {"weekly", "", "2025-03-05T10:00:00.000Z", {}, "2025-03-12", "weekly", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.rule) + " due " + row.due + " completed " + row.completed_at);
        const HandOff got = complete(row.rule, row.due, row.completed_at, row.remind_at);
        if (!row.next_due) {
            // The message is built only when the check fails, which is exactly when next holds a
            // value, so the dereference has something to read.
            EXPECT_FALSE(got.next.has_value()) << got.next->due_date;
            continue;
        }
        // ASSERT and not EXPECT, because the next lines read through the optional. A failure here
        // ends the whole test, so later rows do not run.
        ASSERT_TRUE(got.next.has_value());
        EXPECT_EQ(got.next->due_date, *row.next_due);
        EXPECT_EQ(got.next->rule, row.next_rule);
        EXPECT_EQ(got.reminder, row.next_reminder);
    }
}

// New York is behind UTC, so an evening there already has the next day's UTC date. This is where
// taking the day from the timestamp text would give a wrong anchor.
TEST_F(RecurTest, HandOffAnchorsOnTheDueDateOrTheLocalCompletionDay) {
    use_zone("America/New_York");
    struct Row {
        const char* rule;
        std::optional<std::string_view> due;
        const char* completed_at;
        std::optional<std::string_view> remind_at;
        std::optional<NextTask> expected;
    };
    // In the row with COUNT=3, the task was due on the 7th and completed on the 9th, so the next
    // date is the 10th. COUNT still drops by one only, to 2: skipped days do not use it up. The
    // reminder for 09:00 is 13:00Z because New York is at UTC-4 in April.
    const std::vector<Row> rows = {
        // 21:00 on the 10th in New York: no due date, so the anchor is the local day, not UTC's 11th.
        {"daily", {}, "2025-03-11T01:00:00.000Z", {}, NextTask{"2025-03-11", "daily", {}}},
        {"weekly", "2025-04-07", "2025-04-07T15:00:00.000Z", "2025-04-07T13:30:00.000Z",
         NextTask{"2025-04-14", "weekly", "2025-04-14T13:30:00.000Z"}},
        {"FREQ=DAILY;AT=09:00;COUNT=3",
         "2025-04-07",
         "2025-04-09T15:00:00.000Z",
         {},
         NextTask{"2025-04-10", "FREQ=DAILY;COUNT=2;AT=09:00", "2025-04-10T13:00:00.000Z"}},
        {"FREQ=DAILY;COUNT=1", "2025-04-07", "2025-04-07T15:00:00.000Z", {}, {}},
        {"every day", "2025-04-07", "2025-04-07T15:00:00.000Z", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.rule) + " completed " + row.completed_at);
        const auto got = hand_off({row.completed_at, row.rule, row.due, row.remind_at});
        // After this line both sides hold a value or both are empty, so the condition below only
        // skips the rows where the series ends.
        ASSERT_EQ(got.has_value(), row.expected.has_value());
        if (got && row.expected) {
            EXPECT_EQ(got->due_date, row.expected->due_date);
            EXPECT_EQ(got->rule, row.expected->rule);
            EXPECT_EQ(got->remind_at, row.expected->remind_at);
        }
    }
}

// Holds the limits of the grammar. Keys and FREQ values may be in either case, yet a key repeated
// in another case is still a duplicate, and the short words count in lower case only. BYDAY goes
// with WEEKLY alone, TZ needs AT, and leading zeros do not hide a number over 999. A short word
// cannot be joined with further parts, and an empty part between, before or after semicolons is an
// error.
TEST_F(RecurTest, RefusesMalformedRules) {
    const std::vector<std::string_view> refused = {
        "FREQ=DAILY;",
        "FREQ=DAILY;FREQ=DAILY",
        "freq=daily;Freq=weekly",
        "FREQ=DAILY;X=1",
        "FREQ=DAILY;COUNT=0",
        "FREQ=DAILY;COUNT=-1",
        "FREQ=DAILY;COUNT=+",
        "FREQ=DAILY;COUNT=1.5",
        "FREQ=DAILY;INTERVAL=1000",
        "FREQ=DAILY;INTERVAL=00001000",
        "FREQ=DAILY;INTERVAL=1;interval=2",
        "FREQ=DAILY;BYDAY=MO",
        "FREQ=MONTHLY;BYDAY=MO",
        "FREQ=WEEKLY;BYDAY=MO,,TU",
        "FREQ=WEEKLY;BYDAY=MON",
        "FREQ=DAILY;TZ=UTC",
        "FREQ=DAILY;AT=9:00",
        "FREQ=DAILY;AT=24:00",
        "FREQ=DAILY;AT=09:60",
        "FREQ=DAILY;AT=09:00:00",
        "FREQ=DAILY;AT=09:00;TZ=  ",
        "FREQ=DAILY;UNTIL=2025-02-29",
        "FREQ=DAILY;UNTIL=2025-3-1",
        "FREQ=DAILY;UNTIL=20250301",
        "Daily",
        "every day",
        "",
        "   ",
        "INTERVAL=2",
        "FREQ=HOURLY",
        "FREQ=",
        "FREQ",
        "FREQ=DAILY;;COUNT=2",
        ";FREQ=DAILY",
        "daily;COUNT=2",
    };
    for (std::string_view text : refused) {
        // EXPECT lets the loop go on, so one run lists every string that was wrongly accepted.
        EXPECT_FALSE(parse_repeat_rule(text).has_value()) << '"' << text << '"';
    }
}

// The written order is FREQ, INTERVAL, BYDAY, UNTIL, COUNT, AT, TZ, whatever order came in. An
// interval of 1 is left out, signs and leading zeros go (+005 becomes 5), and weekdays are sorted
// with duplicates removed. A short word is used only if it says everything: yearly with COUNT=1
// keeps the long form. A part splits at its first equals sign, so the zone in TZ=a=b is a=b.
TEST_F(RecurTest, RewritesRulesToCanonicalText) {
    const std::vector<std::pair<std::string_view, std::string_view>> cases = {
        {"freq=weekly;byday=fr,mo", "FREQ=WEEKLY;BYDAY=MO,FR"},
        {"  freq = Weekly ;\tbyday = fr , mo ,FR  ", "FREQ=WEEKLY;BYDAY=MO,FR"},
        {"FREQ=WEEKLY;INTERVAL=1", "weekly"},
        {"FREQ=WEEKLY;INTERVAL=2", "biweekly"},
        {"FREQ=WEEKLY;BYDAY=FR,TH,WE,TU,MO", "weekdays"},
        {"  daily\n", "daily"},
        {"weekdays", "weekdays"},
        {"\u00A0FREQ=YEARLY\u3000", "yearly"},
        {"\v\u0085daily\u2028", "daily"},
        {"FREQ=WEEKLY;BYDAY=\u0085mo\v", "FREQ=WEEKLY;BYDAY=MO"},
        {"FREQ=MONTHLY;INTERVAL=+01", "monthly"},
        {"FREQ=YEARLY;COUNT=1", "FREQ=YEARLY;COUNT=1"},
        {"FREQ=MONTHLY;INTERVAL=999;COUNT=999", "FREQ=MONTHLY;INTERVAL=999;COUNT=999"},
        {"FREQ=DAILY;TZ=a=b;AT=23:59", "FREQ=DAILY;AT=23:59;TZ=a=b"},
        {"TZ= Europe/Berlin ;at=07:05;Count=+005;UNTIL=2026-01-31;BYDAY=su,sa;INTERVAL=+03;FREQ=weekly",
         "FREQ=WEEKLY;INTERVAL=3;BYDAY=SA,SU;UNTIL=2026-01-31;COUNT=5;AT=07:05;TZ=Europe/Berlin"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const auto once = canonical(text);
        ASSERT_TRUE(once.has_value());
        EXPECT_EQ(*once, expected);
        // Both sides are optionals, so this also fails if the canonical text is itself refused by
        // the parser.
        EXPECT_EQ(canonical(*once), once) << "canonical text must read back to itself";
    }
}

// Weekdays are numbered from Monday as 0 to Sunday as 6, so su,MO,we,mo becomes 0, 2, 6. Dates and
// times stay text. The zone X is kept as written, which shows that parsing does not look the name
// up.
TEST_F(RecurTest, ParsedRuleHoldsDecodedValues) {
    const auto rule =
        parse_repeat_rule("FREQ=weekly;BYDAY=su,MO,we,mo;INTERVAL=+2;COUNT=7;UNTIL=2025-12-31;AT=18:45;TZ=X");
    ASSERT_TRUE(rule.has_value());
    EXPECT_EQ(rule->freq, Freq::Weekly);
    EXPECT_EQ(rule->interval, 2);
    EXPECT_EQ(rule->byday, (std::vector<int>{0, 2, 6}));
    EXPECT_EQ(rule->count, 7);
    EXPECT_EQ(rule->until, "2025-12-31");
    EXPECT_EQ(rule->at, "18:45");
    EXPECT_EQ(rule->tz, "X");

    // A rule built in code is written the same way: weekdays Monday first, a zone only beside a time.
    RepeatRule built;
    built.freq = Freq::Weekly;
    // Monday to Friday out of order, so the writer has to sort for itself before it can recognise
    // the short word.
    built.byday = {4, 0, 1, 3, 2};
    built.tz = "Europe/Berlin";
    EXPECT_EQ(format_repeat_rule(built), "weekdays");
}

// COUNT includes the occurrence being completed: COUNT=2 yields one more date, and COUNT=1 yields
// none.
TEST_F(RecurTest, CountRunsDownAndEndsTheSeries) {
    auto next = next_occurrence_date("FREQ=DAILY;COUNT=2", "2025-03-10", "2025-03-10");
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->due_date, "2025-03-11");
    EXPECT_EQ(next->rule, "FREQ=DAILY;COUNT=1");
    // Passes the rewritten rule back in, as a caller must. The count lives only in the rule text,
    // so repeating the original text would never end the series.
    EXPECT_FALSE(next_occurrence_date(next->rule, next->due_date, next->due_date).has_value());

    next = next_occurrence_date("FREQ=WEEKLY;COUNT=2;AT=08:00", "2025-03-10", "2025-03-10");
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->rule, "FREQ=WEEKLY;COUNT=1;AT=08:00");
}

// A day that does not exist is clamped to the month's last day, and the next step starts from that
// result. The 31st of January becomes 28 February and then 28 March, since the due date is all
// that is remembered. An interval of four years keeps finding 29 February here, while one of three
// years falls to the 28th and stays there.
TEST_F(RecurTest, MonthEndDriftsAndStays) {
    struct Chain {
        const char* rule;
        const char* start;
        std::vector<std::string> dues;
    };
    const std::vector<Chain> chains = {
        {"monthly", "2025-01-31", {"2025-02-28", "2025-03-28", "2025-04-28", "2025-05-28"}},
        {"monthly", "2024-01-31", {"2024-02-29", "2024-03-29", "2024-04-29"}},
        {"monthly", "2025-03-31", {"2025-04-30", "2025-05-30"}},
        {"FREQ=MONTHLY;INTERVAL=3", "2024-11-30", {"2025-02-28", "2025-05-28"}},
        {"FREQ=YEARLY;INTERVAL=4", "2024-02-29", {"2028-02-29", "2032-02-29"}},
        {"FREQ=YEARLY;INTERVAL=3", "2024-02-29", {"2027-02-28", "2030-02-28", "2033-02-28"}},
        {"monthly", "2025-12-15", {"2026-01-15"}},
    };
    for (const Chain& chain : chains) {
        SCOPED_TRACE(std::string(chain.rule) + " from " + chain.start);
        std::string due = chain.start;
        for (const std::string& expected : chain.dues) {
            // The due date serves as anchor and floor, meaning the task is completed on the day it
            // is due, so each call takes a single step.
            const auto next = next_occurrence_date(chain.rule, due, due);
            ASSERT_TRUE(next.has_value());
            EXPECT_EQ(next->due_date, expected);
            due = next->due_date;
        }
    }
    // Passing several months in one go also carries the clamped day on, rather than going back to the 31st.
    const auto late = next_occurrence_date("monthly", "2025-01-31", "2025-05-30");
    // The steps are 28 February, 28 March, 28 April, 28 May and 28 June. 28 May is not after the
    // floor of 30 May, so June is the first that counts.
    ASSERT_TRUE(late.has_value());
    EXPECT_EQ(late->due_date, "2025-06-28");
}

// The result lies after both anchor and floor, but the steps are counted from the anchor, so a
// late completion does not move the rhythm of the series.
TEST_F(RecurTest, SkipsPastTheFloorAndCountsWeeksFromTheAnchorsWeek) {
    struct Row {
        const char* rule;
        const char* anchor;
        const char* floor;
        std::optional<std::string> next;
    };
    // Every three days from 1 March gives the 4th, 7th, 10th and 13th; the floor of the 10th is
    // itself passed over, leaving the 13th. Every second week from Monday 3 March gives the weeks
    // of the 3rd, 17th and 31st. Thursday the 20th equals the floor, so the 31st is next. Weeks
    // start on Monday: after Wednesday 5 March, a Monday rule with an interval of three lands on
    // the 24th, counted from the 3rd.
    const std::vector<Row> rows = {
        {"daily", "2025-03-01", "2025-03-15", "2025-03-16"},
        {"FREQ=DAILY;INTERVAL=3", "2025-03-01", "2025-03-10", "2025-03-13"},
        {"weekly", "2025-03-03", "2025-03-20", "2025-03-24"},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,TH", "2025-03-03", "2025-03-20", "2025-03-31"},
        // The anchor's own week counts even before the anchor's weekday: Wednesday anchor, Sunday rule.
        {"FREQ=WEEKLY;INTERVAL=3;BYDAY=SU", "2025-03-05", "2025-03-05", "2025-03-09"},
        {"FREQ=WEEKLY;INTERVAL=3;BYDAY=SU", "2025-03-09", "2025-03-09", "2025-03-30"},
        {"FREQ=WEEKLY;INTERVAL=3;BYDAY=MO", "2025-03-05", "2025-03-05", "2025-03-24"},
        {"weekdays", "2025-03-07", "2025-03-07", "2025-03-10"},
        {"FREQ=WEEKLY;BYDAY=SA,SU", "2025-12-28", "2025-12-28", "2026-01-03"},
        // A floor before the anchor (completed early) still moves one step past the anchor.
        {"daily", "2025-03-10", "2025-03-01", "2025-03-11"},
        // A floor that is not a date is replaced by the anchor.
        {"daily", "2025-03-10", "", "2025-03-11"},
        {"daily", "2025-03-10", "soon", "2025-03-11"},
        // UNTIL is inclusive.
        {"FREQ=DAILY;UNTIL=2025-03-11", "2025-03-10", "2025-03-10", "2025-03-11"},
        {"FREQ=WEEKLY;UNTIL=2025-03-16", "2025-03-10", "2025-03-10", {}},
        // At most 5000 steps: the 5000th step may pass the floor, no later one is taken.
        {"daily", "2000-01-01", "2013-09-08", "2013-09-09"},
        {"daily", "2000-01-01", "2013-09-09", {}},
        // Anchors that are not dates, rules that do not parse, and dates past 9999 end the series.
        {"daily", "2025-02-29", "2025-02-28", {}},
        {"daily", "2025-3-1", "2025-03-01", {}},
        {"daily", "", "2025-03-01", {}},
        {"every day", "2025-03-01", "2025-03-01", {}},
        {"daily", "9999-12-31", "9999-12-31", {}},
        {"yearly", "9999-02-28", "9999-02-28", {}},
        {"daily", "9999-12-30", "9999-12-30", "9999-12-31"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.rule) + " anchor " + row.anchor + " floor " + row.floor);
        const auto next = next_occurrence_date(row.rule, row.anchor, row.floor);
        if (!row.next) {
            EXPECT_FALSE(next.has_value()) << next->due_date;
        } else {
            ASSERT_TRUE(next.has_value());
            EXPECT_EQ(next->due_date, *row.next);
        }
    }
}

// The shift is the number of days from anchor to due date, here always seven, and the rule does
// not change it. The input's offset is applied first: 07:30 at +23:59 is 07:31Z on the day before,
// so it ends on the 9th. Output is UTC with three decimals; longer fractions are cut and shorter
// ones filled with zeros. Seconds and an offset are required.
TEST_F(RecurTest, ShiftsThePreviousReminderByWholeDays) {
    struct Row {
        const char* rule;
        const char* previous;
        std::optional<std::string> expected;
    };
    const std::vector<Row> rows = {
        {"weekly", "2025-03-03T07:30:00.000Z", "2025-03-10T07:30:00.000Z"},
        {"weekly", "2025-03-03T07:30:00Z", "2025-03-10T07:30:00.000Z"},
        {"weekly", "2025-03-03t07:30:00.5Z", "2025-03-10T07:30:00.500Z"},
        {"weekly", "2025-03-03 07:30:00.123456+02:00", "2025-03-10T05:30:00.123Z"},
        {"weekly", "2025-03-03T23:30:00-01:00", "2025-03-11T00:30:00.000Z"},
        {"weekly", "2025-03-03T07:30:00+23:59", "2025-03-09T07:31:00.000Z"},
        // A reminder on another day than the anchor keeps its distance from the due date.
        {"weekly", "2025-03-02T20:00:00.000Z", "2025-03-09T20:00:00.000Z"},
        // A rule that does not parse still carries the reminder along.
        {"nonsense", "2025-03-03T07:30:00.000Z", "2025-03-10T07:30:00.000Z"},
        {"weekly", "2025-03-03T07:30Z", {}},
        {"weekly", "2025-03-03T07:30:00", {}},
        {"weekly", "2025-03-03T07:30:00+24:00", {}},
        {"weekly", "2025-03-03T07:30:00+0100", {}},
        {"weekly", "2025-03-03X07:30:00Z", {}},
        {"weekly", "2025-03-03T07:30:00.Z", {}},
        {"weekly", "2025-03-03T07:30:00Z ", {}},
        {"weekly", "2025-02-30T07:30:00Z", {}},
        {"weekly", "2025-03-03T24:00:00Z", {}},
        {"weekly", "tomorrow", {}},
        {"weekly", "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.rule) + " previous " + row.previous);
        EXPECT_EQ(next_reminder_time(row.rule, "2025-03-03", "2025-03-10", row.previous), row.expected);
    }
    // Without a time of day in the rule there must be a previous reminder and two readable dates.
    // The year limit applies to the UTC result: 23:30 at -01:00 on 31 December 9998 is already 1
    // January 9999 in UTC, and 365 days more lead into year 10000.
    EXPECT_EQ(next_reminder_time("weekly", "2025-03-03", "2025-03-10", std::nullopt), std::nullopt);
    EXPECT_EQ(next_reminder_time("weekly", "someday", "2025-03-10", "2025-03-03T07:30:00Z"), std::nullopt);
    EXPECT_EQ(next_reminder_time("weekly", "2025-03-03", "2025-13-10", "2025-03-03T07:30:00Z"), std::nullopt);
    // The shifted instant must still be writable with a four-digit year.
    EXPECT_EQ(next_reminder_time("yearly", "9998-12-31", "9999-12-31", "9998-12-31T23:30:00-01:00"),
              std::nullopt);
}

TEST_F(RecurTest, TimeOfDayWinsOverThePreviousReminder) {
    // Shifting the old reminder would give 07:30Z on the 11th, so 08:00Z can only come from the
    // rule's own 09:00.
    EXPECT_EQ(
        next_reminder_time("FREQ=DAILY;AT=09:00", "2025-03-10", "2025-03-11", "2025-03-10T07:30:00.000Z"),
        "2025-03-11T08:00:00.000Z");
    // Half past midnight at UTC+1 is still the evening before in UTC, so a reminder's UTC date may
    // differ from the due date.
    EXPECT_EQ(next_reminder_time("FREQ=DAILY;AT=00:30", "2025-03-10", "2025-03-11", std::nullopt),
              "2025-03-10T23:30:00.000Z");
    // The zone name in the rule is kept but never used: the computer's zone decides.
    EXPECT_EQ(next_reminder_time("FREQ=DAILY;AT=09:00;TZ=America/New_York", "2025-03-10", "2025-03-11",
                                 std::nullopt),
              "2025-03-11T08:00:00.000Z");
    // A due date that is not a date falls back to shifting the previous reminder, which needs one too.
    EXPECT_EQ(
        next_reminder_time("FREQ=DAILY;AT=09:00", "2025-03-10", "2025-03-32", "2025-03-10T07:30:00.000Z"),
        std::nullopt);
}

// Berlin is at UTC+1 in winter and UTC+2 in summer, so the same 09:00 is 08:00Z in January and
// 07:00Z in July.
TEST_F(RecurTest, FollowsTheComputersDaylightSavingRules) {
    use_zone("Europe/Berlin");
    struct Row {
        const char* rule;
        const char* anchor;
        const char* due;
        std::optional<std::string_view> previous;
        std::optional<std::string> expected;
    };
    // The rows stand on both edges of each change. In March 02:00 is already skipped, while 01:59
    // and 03:00 exist. In October 02:00 to 02:59 are read at UTC+2, so 02:30 is 00:30Z; 03:00
    // happens once, at UTC+1, and is 02:00Z.
    const std::vector<Row> rows = {
        {"FREQ=DAILY;AT=09:00", "2025-01-14", "2025-01-15", {}, "2025-01-15T08:00:00.000Z"},
        {"FREQ=DAILY;AT=09:00", "2025-06-30", "2025-07-01", {}, "2025-07-01T07:00:00.000Z"},
        // 02:00 to 03:00 does not exist on 2025-03-30: the previous reminder is shifted instead, or nothing.
        {"FREQ=DAILY;AT=02:30", "2025-03-29", "2025-03-30", "2025-03-29T01:30:00.000Z",
         "2025-03-30T01:30:00.000Z"},
        {"FREQ=DAILY;AT=02:30", "2025-03-29", "2025-03-30", {}, {}},
        {"FREQ=DAILY;AT=02:00", "2025-03-29", "2025-03-30", {}, {}},
        {"FREQ=DAILY;AT=01:59", "2025-03-29", "2025-03-30", {}, "2025-03-30T00:59:00.000Z"},
        {"FREQ=DAILY;AT=03:00", "2025-03-29", "2025-03-30", {}, "2025-03-30T01:00:00.000Z"},
        // 02:00 to 03:00 happens twice on 2025-10-26: the earlier instant, still in summer time.
        {"FREQ=DAILY;AT=02:30", "2025-10-25", "2025-10-26", {}, "2025-10-26T00:30:00.000Z"},
        {"FREQ=DAILY;AT=02:00", "2025-10-25", "2025-10-26", {}, "2025-10-26T00:00:00.000Z"},
        {"FREQ=DAILY;AT=02:59", "2025-10-25", "2025-10-26", {}, "2025-10-26T00:59:00.000Z"},
        {"FREQ=DAILY;AT=03:00", "2025-10-25", "2025-10-26", {}, "2025-10-26T02:00:00.000Z"},
        {"FREQ=DAILY;AT=01:59", "2025-10-25", "2025-10-26", {}, "2025-10-25T23:59:00.000Z"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.rule) + " on " + row.due);
        EXPECT_EQ(next_reminder_time(row.rule, row.anchor, row.due, row.previous), row.expected);
    }
}

// The shift works on local date and time, not on the instant, so adding 24 hours per day would
// fail these rows. In New York 14:00Z on 8 March is 09:00 at UTC-5; on the 9th the same 09:00 is
// at UTC-4, which is 13:00Z.
TEST_F(RecurTest, ShiftedRemindersKeepTheirLocalTimeAcrossClockChanges) {
    struct Row {
        const char* zone;
        const char* anchor;
        const char* due;
        const char* previous;
        std::string expected;
    };
    // Some rows have a due date before the anchor, so a negative shift must work too. Berlin from
    // 27 back to 26 October: 01:30Z is 02:30 at UTC+1, and the first 02:30 on the 26th is at
    // UTC+2, giving 00:30Z. Lord Howe changes by half an hour only, which catches code that takes
    // a change to be a full hour.
    const std::vector<Row> rows = {
        // 09:00 stays 09:00 on both sides of a change, in both directions.
        {"America/New_York", "2025-03-08", "2025-03-09", "2025-03-08T14:00:00.000Z",
         "2025-03-09T13:00:00.000Z"},
        {"America/New_York", "2025-10-15", "2025-11-15", "2025-10-15T13:00:00.000Z",
         "2025-11-15T14:00:00.000Z"},
        {"America/New_York", "2025-11-15", "2025-10-15", "2025-11-15T14:00:00.000Z",
         "2025-10-15T13:00:00.000Z"},
        {"Europe/Berlin", "2025-03-29", "2025-03-30", "2025-03-29T08:00:00.000Z", "2025-03-30T07:00:00.000Z"},
        {"Europe/Berlin", "2025-10-20", "2025-10-27", "2025-10-20T16:00:00.000Z", "2025-10-27T17:00:00.000Z"},
        {"Australia/Lord_Howe", "2025-10-04", "2025-10-05", "2025-10-03T22:30:00.000Z",
         "2025-10-04T22:00:00.000Z"},
        {"Australia/Lord_Howe", "2025-03-30", "2025-04-13", "2025-03-30T09:00:00.000Z",
         "2025-04-13T09:30:00.000Z"},
        {"Pacific/Auckland", "2025-09-27", "2025-09-28", "2025-09-26T21:00:00.000Z",
         "2025-09-27T20:00:00.000Z"},
        {"Pacific/Auckland", "2025-03-30", "2025-04-06", "2025-03-29T18:45:00.000Z",
         "2025-04-05T19:45:00.000Z"},
        // A skipped time is read with the offset from before the change: 02:30 becomes 03:30 (02:15 becomes
        // 02:45 where the clocks skip half an hour).
        {"America/New_York", "2025-03-08", "2025-03-09", "2025-03-08T07:30:00.000Z",
         "2025-03-09T07:30:00.000Z"},
        {"Europe/Berlin", "2025-03-29", "2025-03-30", "2025-03-29T01:30:00.000Z", "2025-03-30T01:30:00.000Z"},
        {"Australia/Lord_Howe", "2025-10-04", "2025-10-05", "2025-10-03T15:45:00.000Z",
         "2025-10-04T15:45:00.000Z"},
        {"Pacific/Auckland", "2025-09-27", "2025-09-28", "2025-09-26T14:30:00.000Z",
         "2025-09-27T14:30:00.000Z"},
        // A time shown twice is the first of the two.
        {"America/New_York", "2025-10-26", "2025-11-02", "2025-10-26T05:30:00.000Z",
         "2025-11-02T05:30:00.000Z"},
        {"Europe/Berlin", "2025-10-25", "2025-10-26", "2025-10-25T00:30:00.000Z", "2025-10-26T00:30:00.000Z"},
        {"Europe/Berlin", "2025-10-27", "2025-10-26", "2025-10-27T01:30:00.000Z", "2025-10-26T00:30:00.000Z"},
        {"Australia/Lord_Howe", "2025-04-05", "2025-04-06", "2025-04-04T14:45:00.000Z",
         "2025-04-05T14:45:00.000Z"},
        {"Pacific/Auckland", "2025-04-05", "2025-04-06", "2025-04-04T13:30:00.000Z",
         "2025-04-05T13:30:00.000Z"},
        // Seconds and milliseconds ride along.
        {"Europe/Berlin", "2025-03-29", "2025-03-30", "2025-03-29T08:00:07.250Z", "2025-03-30T07:00:07.250Z"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.zone) + " " + row.previous + " to " + row.due);
        // Must come before the call below, since the engine reads the zone in force at that
        // moment. TearDown puts back the zone from before the test, however often it changes here.
        use_zone(row.zone);
        EXPECT_EQ(next_reminder_time("daily", row.anchor, row.due, row.previous), row.expected);
    }
}

// Neither change can be told from a daylight saving flag, so the engine has to compare the offsets
// themselves.
TEST_F(RecurTest, HandlesZoneChangesThatAreNotDaylightSaving) {
    // Moscow moved from UTC+4 to UTC+3 on 2014-10-26 at 02:00, both standard time: 01:30 happened twice.
    use_zone("Europe/Moscow");
    // The earlier 01:30 is the one at UTC+4, which is 21:30Z on the day before; the later one
    // would be 22:30Z.
    EXPECT_EQ(next_reminder_time("FREQ=DAILY;AT=01:30", "2014-10-25", "2014-10-26", std::nullopt),
              "2014-10-25T21:30:00.000Z");
    // Samoa skipped 2011-12-30 entirely when it crossed the date line.
    use_zone("Pacific/Apia");
    // No time on the 30th exists there, and without a previous reminder there is nothing to shift
    // instead.
    EXPECT_EQ(next_reminder_time("FREQ=DAILY;AT=12:00", "2011-12-29", "2011-12-30", std::nullopt),
              std::nullopt);
    // After the jump Samoa is at UTC+14, so noon on the 31st is 22:00Z on the 30th.
    EXPECT_EQ(next_reminder_time("FREQ=DAILY;AT=12:00", "2011-12-29", "2011-12-31", std::nullopt),
              "2011-12-30T22:00:00.000Z");
}

} // namespace
} // namespace vantle::rules
