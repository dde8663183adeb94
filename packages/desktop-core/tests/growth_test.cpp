/*
 * Saves goals, daily checks and notes through the commands and reads them back with list_goals,
 * which returns goals and checks together, and list_notes. The builders goal and note make valid
 * records that a test then bends in one place, and check records a count for one goal on one day.
 * The tests establish that a save replaces a whole record, that deleting a parent removes what
 * hangs on it, and that a refused call or a repeated import leaves the store as it was.
 */
#include "test_support.hpp"

using vantle::test::CoreFixture;
using Json = nlohmann::ordered_json;

namespace {

// The store keeps objects, not key order: compare as unordered JSON.
nlohmann::json unordered(const Json& j) {
    // Goes through text because the two JSON types differ in how they hold objects. The plain type
    // sorts its keys, so equality no longer depends on their order.
    return nlohmann::json::parse(j.dump());
}

// A complete, valid goal. Keys in `over` replace the defaults or are added to them, so a bad case
// can differ from a good goal in a single field.
Json goal(const std::string& id, Json over = Json::object()) {
    Json g = {{"id", id},
              {"title", "Read"},
              {"kind", "check"},
              {"target", 1},
              {"days", 127},
              {"remindAt", nullptr},
              {"position", 1},
              {"archived", false},
              {"createdAt", "2026-03-02T14:00:00.000Z"},
              {"updatedAt", "2026-03-02T14:00:00.000Z"}};
    g.update(over);
    return g;
}

// The parent decides the kind: without one the note is a list, with one it is an item. The title
// repeats the id.
Json note(const std::string& id, Json parent = nullptr) {
    return {{"id", id}, {"kind", parent.is_null() ? "list" : "item"}, {"parentId", parent}, {"title", id}};
}

class Growth : public CoreFixture {
protected:
    // Goes through ok, so a count of zero or less must be accepted as a success even though it
    // leaves nothing stored.
    void check(const std::string& goal_id, const std::string& day, int count) {
        ok("set_goal_check", {{"goalId", goal_id}, {"day", day}, {"count", count}});
    }
};

} // namespace

TEST_F(Growth, GoalsKeepTheirShapeAndTheirChecks) {
    Json water = goal("w", {{"title", "Drink water"}, {"kind", "count"}, {"target", 8}, {"extra", {1, 2}}});
    ok("save_goal", {{"goal", water}});
    ok("save_goal", {{"goal", goal("r")}});
    check("w", "2026-03-05", 3);
    check("w", "2026-03-05", 5); // replaces
    // The earlier day is saved after the later one, yet the expected list has it first: checks do
    // not come back in the order they were saved.
    check("w", "2026-03-04", 8);
    check("r", "2026-03-05", 1);
    check("r", "2026-03-05", 0); // leaves no check
    // A negative count on a day without a check is accepted too, and creates nothing.
    check("r", "2026-03-06", -2);

    Json book = ok("list_goals");
    ASSERT_EQ(book["goals"].size(), 2u);
    EXPECT_EQ(unordered(book["goals"][0]), unordered(water)); // every key, unknown ones too, as it was given
    EXPECT_EQ(unordered(book["checks"]),
              nlohmann::json::parse(R"([{"goalId":"w","day":"2026-03-04","count":8},
                                              {"goalId":"w","day":"2026-03-05","count":5}])"));

    // Saving again replaces the record in place; the order stays the order of first saving.
    ok("save_goal", {{"goal", goal("w", {{"archived", true}})}});
    // The title is back to the builder's "Read", so a save does not merge with the old record.
    // Both checks of the goal survive the replacement.
    book = ok("list_goals");
    EXPECT_EQ(book["goals"][0]["archived"], true);
    EXPECT_EQ(book["goals"][0]["title"], "Read");
    EXPECT_EQ(book["checks"].size(), 2u);

    ok("delete_goal", {{"id", "w"}});
    book = ok("list_goals");
    EXPECT_EQ(book["goals"].size(), 1u);
    // Deleting the goal also removed its two checks. The other goal had none left, so the list is
    // empty.
    EXPECT_EQ(book["checks"], Json::array());
}

TEST_F(Growth, BadGoalsAndChecksAreRefusedAndChangeNothing) {
    ok("save_goal", {{"goal", goal("g")}});
    check("g", "2026-03-05", 1);
    // Taken with one goal and one check in place. Most bad saves below reuse the id "g", so one
    // that was wrongly accepted would overwrite this goal and show up in the comparison.
    Json before = ok("list_goals");
    struct Case {
        const char* command;
        Json args;
        const char* message_part;
    };
    // The limits are tested from just outside: target 0, and days 0 and 128, where the valid goal
    // has 127. 2026-02-30 has the form of a date but is not a day of the calendar, so the form
    // alone is not enough.
    for (const Case& c : std::vector<Case>{
             {"save_goal", Json::object(), "\"goal\": missing argument"},
             {"save_goal", {{"goal", "x"}}, "a goal must be an object"},
             {"save_goal", {{"goal", goal("")}}, "a goal needs an id"},
             {"save_goal", {{"goal", goal("g", {{"title", 3}})}}, "title must be text"},
             {"save_goal", {{"goal", goal("g", {{"kind", "often"}})}}, "kind must be"},
             {"save_goal", {{"goal", goal("g", {{"target", 0}})}}, "target must be"},
             {"save_goal", {{"goal", goal("g", {{"target", 2.5}})}}, "target must be"},
             {"save_goal", {{"goal", goal("g", {{"days", 0}})}}, "days must be"},
             {"save_goal", {{"goal", goal("g", {{"days", 128}})}}, "days must be"},
             {"set_goal_check", {{"goalId", "nope"}, {"day", "2026-03-05"}, {"count", 1}}, "Goal not found"},
             {"set_goal_check", {{"goalId", "g"}, {"day", "2026-02-30"}, {"count", 1}}, "must be a date"},
             {"set_goal_check",
              {{"goalId", "g"}, {"day", "'; DROP TABLE goal; --"}, {"count", 1}},
              "must be a date"},
             {"set_goal_check",
              {{"goalId", "g"}, {"day", "2026-03-05"}, {"count", "1"}},
              "expected an integer"},
             {"set_goal_check", {{"goalId", "g"}, {"day", "2026-03-05"}}, "expected an integer"},
             {"set_goal_check",
              {{"goalId", "g"}, {"day", "2026-03-05"}, {"count", 1e12}},
              "expected an integer"},
             {"save_note", {{"note", {{"id", "n"}}}}, "kind must be text"},
             {"save_note", {{"note", {{"id", "n"}, {"kind", "item"}, {"parentId", 4}}}}, "parentId must be"},
             {"import_growth", {{"goals", Json::array()}, {"checks", Json::array()}}, "\"notes\": missing"},
             {"import_growth",
              {{"goals", {goal("new")}},
               {"checks", {{{"goalId", "new"}, {"day", "x"}, {"count", 1}}}},
               {"notes", Json::array()}},
              "must be a date"},
         }) {
        std::string message = fails(c.command, c.args);
        EXPECT_NE(message.find(c.message_part), std::string::npos) << c.command << " → " << message;
    }
    // The last case brought a valid goal along with a bad check. Its goal must be missing here, so
    // an import is taken as a whole or not at all.
    EXPECT_EQ(ok("list_goals"), before);
    EXPECT_EQ(ok("list_notes"), Json::array());
}

TEST_F(Growth, DeletingAListTakesItsItems) {
    for (const Json& n :
         {note("groceries"), note("milk", "groceries"), note("eggs", "groceries"), note("trip")}) {
        ok("save_note", {{"note", n}});
    }
    // Only the list is named. Milk and eggs go with it because their parentId is "groceries", and
    // the other list stays.
    ok("delete_note", {{"id", "groceries"}});
    EXPECT_EQ(unordered(ok("list_notes")), unordered(Json::array({note("trip")})));
}

TEST_F(Growth, ImportTakesOverOnceAndKeepsWhatTheStoreHas) {
    ok("save_goal", {{"goal", goal("kept", {{"title", "Already here"}})}});
    // Each kind of record has its own expectation. The goal "kept" exists already and is skipped,
    // so one goal counts. The check for "gone" belongs to no goal in the store or the import and
    // is dropped, so one check counts. Both notes are new.
    Json args = {{"goals", {goal("kept", {{"title", "Old copy"}}), goal("a")}},
                 {"checks",
                  {{{"goalId", "a"}, {"day", "2026-03-05"}, {"count", 2}},
                   {{"goalId", "gone"}, {"day", "2026-03-05"}, {"count", 1}}}},
                 {"notes", {note("n1"), note("n2", "n1")}}};
    EXPECT_EQ(unordered(ok("import_growth", args)),
              nlohmann::json::parse(R"({"goals":1,"checks":1,"notes":2})"));
    // A second start that imports the same records again changes nothing.
    EXPECT_EQ(unordered(ok("import_growth", args)),
              nlohmann::json::parse(R"({"goals":0,"checks":0,"notes":0})"));
    Json book = ok("list_goals");
    ASSERT_EQ(book["goals"].size(), 2u);
    // The stored title wins over the imported one, unlike save_goal, which would have replaced it.
    EXPECT_EQ(book["goals"][0]["title"], "Already here");
    EXPECT_EQ(book["checks"].size(), 1u);
    EXPECT_EQ(ok("list_notes").size(), 2u);
}
