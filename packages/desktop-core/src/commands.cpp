/*
 * Maps a command name and a JSON argument text to a store, cache or host operation and answers
 * with JSON text or an error message. dispatch() finds the table entry, parses the arguments into
 * an object and runs the handler, which decodes what it needs and calls the operation. Handlers
 * share the store, the due-count override, the paths and the host through the CommandContext.
 * After a success, entries marked for it also schedule a new due count for the tray, so a command
 * that changes which tasks are due must carry that mark.
 */
#include "vantle/core/commands.hpp"

#include "args.hpp"
#include "try.hpp"
#include "vantle/core/cache.hpp"
#include "vantle/core/growth.hpp"
#include "vantle/core/json_writer.hpp"
#include "vantle/core/operations.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <type_traits>

namespace vantle::core {
namespace {

using args::Args;

// Read by dispatch() once the handler has answered. A command that fails schedules no refresh,
// whatever its mark.
enum class TrayRefresh { No, OnSuccess };

// A handler answers JSON text; its failure stays a StoreError until dispatch() turns it into the message.
using Handler = std::function<StoreResult<std::string>(CommandContext&, const Args&)>;

// One row of the table. The name is a view, so it must point at text that lives as long as the
// table, as the string literals below do.
struct Command {
    std::string_view name;
    TrayRefresh refresh;
    Handler run;
};

// The JSON text of a result; a result without a value answers null.
template <typename T> StoreResult<std::string> as_json(const StoreResult<T>& r) {
    // A failure leaves here unchanged, so the dereference below happens only when there is a
    // value.
    VANTLE_TRY_VOID(r);
    if constexpr (std::is_void_v<T>) {
        return std::string("null");
    } else {
        // Picks the json::to_json overload by the result's type; a handler returning a new record
        // type through here needs an overload for it.
        return json::to_json(*r);
    }
}

// What an import took over, by record kind.
StoreResult<std::string> import_answer(const StoreResult<GrowthImport>& r) {
    VANTLE_TRY_VOID(r);
    return nlohmann::json{{"goals", r->goals}, {"checks", r->checks}, {"notes", r->notes}}.dump();
}

// Arguments are decoded in order and the first that fails answers, before the store is touched.
const std::array<Command, 25>& command_table() {
    // Built on the first call and shared afterwards. The size must equal the number of rows: one
    // row too many does not compile, while one too few leaves an entry with an empty name and an
    // empty handler, which an empty command name would match.
    static const std::array<Command, 25> table{{
        {"list_tasks", TrayRefresh::No,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             // Optional: leaves out tasks completed before that instant (a long history need not load).
             VANTLE_TRY(since, a.optional_instant("completedSince"));
             // The operation already answers JSON text. Passing it through as_json would ask for a
             // second encoding, so it is returned as it is; list_goals and list_notes below work
             // the same way.
             return list_tasks_json(c.store, since);
         }},
        {"search_tasks", TrayRefresh::No,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(query, a.string("query"));
             return as_json(search_tasks(c.store, query));
         }},
        {"add_task", TrayRefresh::OnSuccess,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(input, a.new_task("input"));
             // The mark on this row matters because a new task may already be due, which changes
             // the count.
             return as_json(add_task(c.store, input));
         }},
        {"update_task", TrayRefresh::OnSuccess,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(id, a.string("id"));
             VANTLE_TRY(patch, a.task_patch("patch"));
             // Optional: an undo of a completion names the occurrence that completion answered with.
             VANTLE_TRY(drop, a.optional_string("dropOccurrenceId"));
             // The optional occurrence id travels in the options, apart from the patch, so the
             // patch holds only changes to the task itself.
             return as_json(update_task(c.store, id, patch, UpdateOptions{std::move(drop)}));
         }},
        {"delete_task", TrayRefresh::OnSuccess,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(id, a.string("id"));
             return as_json(delete_task(c.store, id));
         }},
        {"list_projects", TrayRefresh::No,
         [](CommandContext& c, const Args&) { return as_json(list_projects(c.store)); }},
        {"list_archived_projects", TrayRefresh::No,
         [](CommandContext& c, const Args&) { return as_json(list_archived_projects(c.store)); }},
        {"add_project", TrayRefresh::No,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(name, a.string("name"));
             VANTLE_TRY(color, a.string("color"));
             return as_json(add_project(c.store, name, color));
         }},
        {"update_project", TrayRefresh::No,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(id, a.string("id"));
             VANTLE_TRY(patch, a.project_patch("patch"));
             return as_json(update_project(c.store, id, patch));
         }},
        {"delete_project", TrayRefresh::OnSuccess,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(id, a.string("id"));
             // Of the project commands, this is the one marked for a tray refresh; adding or
             // updating a project leaves the tray text alone.
             return as_json(delete_project(c.store, id));
         }},
        {"list_sections", TrayRefresh::No,
         [](CommandContext& c, const Args&) { return as_json(list_sections(c.store)); }},
        {"add_section", TrayRefresh::No,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(project, a.string("projectId"));
             VANTLE_TRY(name, a.string("name"));
             return as_json(add_section(c.store, project, name));
         }},
        {"delete_section", TrayRefresh::No,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(id, a.string("id"));
             return as_json(delete_section(c.store, id));
         }},
        {"list_goals", TrayRefresh::No,
         [](CommandContext& c, const Args&) -> StoreResult<std::string> { return list_goals(c.store); }},
        {"save_goal", TrayRefresh::No,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(goal, a.value("goal"));
             // The goal is handed on as raw JSON. Its fields are checked in save_goal, so argument
             // decoding does not repeat the rules for them.
             return as_json(save_goal(c.store, *goal));
         }},
        {"delete_goal", TrayRefresh::No,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(id, a.string("id"));
             return as_json(delete_goal(c.store, id));
         }},
        {"set_goal_check", TrayRefresh::No,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(goal_id, a.string("goalId"));
             VANTLE_TRY(day, a.string("day"));
             VANTLE_TRY(count, a.count("count"));
             // A count of 0 is meaningful here: set_goal_check then removes that day's row instead
             // of storing a zero.
             return as_json(set_goal_check(c.store, GoalCheck{goal_id, day, count}));
         }},
        {"list_notes", TrayRefresh::No,
         [](CommandContext& c, const Args&) -> StoreResult<std::string> { return list_notes(c.store); }},
        {"save_note", TrayRefresh::No,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(note, a.value("note"));
             return as_json(save_note(c.store, *note));
         }},
        {"delete_note", TrayRefresh::No,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(id, a.string("id"));
             return as_json(delete_note(c.store, id));
         }},
        {"import_growth", TrayRefresh::No,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(goals, a.value("goals"));
             VANTLE_TRY(checks, a.value("checks"));
             VANTLE_TRY(notes, a.value("notes"));
             // All three arguments must be present before the import starts; whether each is an
             // array is for import_growth to decide.
             return import_answer(import_growth(c.store, *goals, *checks, *notes));
         }},
        {"read_cache", TrayRefresh::No,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(name, a.string("name"));
             VANTLE_TRY(content, read_cache(c.paths.cache_dir(), name));
             std::string out;
             // The cached content is sent as a quoted JSON string, not spliced in as JSON, and an
             // absent entry answers null. An empty entry answers \"\" and so stays distinct from
             // an absent one.
             json::append_optional_string(out, content);
             return out;
         }},
        {"write_cache", TrayRefresh::No,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(name, a.string("name"));
             VANTLE_TRY(data, a.string("data"));
             return as_json(write_cache(c.paths.cache_dir(), name, data));
         }},
        {"set_due_count", TrayRefresh::No,
         [](CommandContext& c, const Args& a) -> StoreResult<std::string> {
             VANTLE_TRY(count, a.optional_count("count"));
             // The override must be set before the refresh, which reads it. A given count is shown
             // as it is, while leaving the argument out clears the override and brings back the
             // count from the store. The refresh runs right here, not through refresh_due_later.
             c.due_override.set(count);
             refresh_due_badge(c.store, c.due_override, c.host);
             return std::string("null");
         }},
        {"quit_app", TrayRefresh::No,
         [](CommandContext& c, const Args&) -> StoreResult<std::string> {
             c.host.quit_app();
             return std::string("null");
         }},
    }};
    return table;
}

} // namespace

CommandReply dispatch(CommandContext& ctx, std::string_view command, std::string_view args_json) {
    const Command* found = nullptr;
    // The first matching name wins, so a second row with the same name would never run.
    for (const auto& c : command_table()) {
        if (c.name == command) {
            found = &c;
            break;
        }
    }
    if (!found) {
        return std::unexpected("unknown command: " + std::string(command));
    }
    // With exceptions off, malformed text comes back as a discarded value, which the next check
    // turns into an ordinary error reply.
    auto parsed = nlohmann::json::parse(args_json, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        return std::unexpected("invalid arguments for command " + std::string(command) + ": not valid JSON");
    }
    // Even a command without arguments needs an object such as {}; null, an array or a bare value
    // is refused before the handler runs.
    if (!parsed.is_object()) {
        return std::unexpected("invalid arguments for command " + std::string(command) +
                               ": expected a JSON object");
    }
    StoreResult<std::string> result = found->run(ctx, Args(command, parsed));
    // The tray is looked up first so that runs without one schedule nothing. The callback holds
    // references to the store, the override and the host, so all three must still exist when it
    // runs, which may be after this call has returned.
    if (result && found->refresh == TrayRefresh::OnSuccess && ctx.host.tray_by_id(kTrayId) != nullptr) {
        ctx.host.refresh_due_later([&store = ctx.store, &due = ctx.due_override, &host = ctx.host] {
            refresh_due_badge(store, due, host);
        });
    }
    // The one place a failure becomes the text the interface receives.
    if (!result) {
        return std::unexpected(result.error().message());
    }
    return std::move(*result);
}

} // namespace vantle::core
