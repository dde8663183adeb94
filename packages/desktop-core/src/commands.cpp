#include "vantle/core/commands.hpp"

#include "args.hpp"
#include "vantle/core/cache.hpp"
#include "vantle/core/json_writer.hpp"
#include "vantle/core/operations.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>

namespace vantle::core {
namespace {

using args::Args;
using std::unexpected;

enum class TrayRefresh { No, OnSuccess };

using Handler = std::function<CommandReply(CommandContext&, const Args&)>;

struct Command {
    std::string_view name;
    TrayRefresh refresh;
    Handler run;
};

template <typename T> CommandReply reply(const StoreResult<T>& r) {
    if (!r) {
        return unexpected(r.error().message());
    }
    if constexpr (std::is_void_v<T>) {
        return std::string("null");
    } else {
        return json::to_json(*r);
    }
}

// Runs `f` with the decoded argument, or answers the decoding failure without touching the store.
template <typename T, typename F> CommandReply with(const args::Decoded<T>& decoded, F&& f) {
    if (!decoded) {
        return unexpected(decoded.error());
    }
    return f(*decoded);
}

const std::array<Command, 17>& command_table() {
    static const std::array<Command, 17> table = {{
        {"list_tasks", TrayRefresh::No,
         [](CommandContext& c, const Args&) { return reply(list_tasks(c.store)); }},
        {"search_tasks", TrayRefresh::No,
         [](CommandContext& c, const Args& a) {
             return with(a.string("query"),
                         [&](const std::string& q) { return reply(search_tasks(c.store, q)); });
         }},
        {"add_task", TrayRefresh::OnSuccess,
         [](CommandContext& c, const Args& a) {
             return with(a.new_task("input"), [&](const NewTask& t) { return reply(add_task(c.store, t)); });
         }},
        {"update_task", TrayRefresh::OnSuccess,
         [](CommandContext& c, const Args& a) {
             auto id = a.string("id");
             return with(id, [&](const std::string& task_id) {
                 return with(a.task_patch("patch"),
                             [&](const TaskPatch& p) { return reply(update_task(c.store, task_id, p)); });
             });
         }},
        {"delete_task", TrayRefresh::OnSuccess,
         [](CommandContext& c, const Args& a) {
             return with(a.string("id"),
                         [&](const std::string& id) { return reply(delete_task(c.store, id)); });
         }},
        {"list_projects", TrayRefresh::No,
         [](CommandContext& c, const Args&) { return reply(list_projects(c.store)); }},
        {"list_archived_projects", TrayRefresh::No,
         [](CommandContext& c, const Args&) { return reply(list_archived_projects(c.store)); }},
        {"add_project", TrayRefresh::No,
         [](CommandContext& c, const Args& a) {
             return with(a.string("name"), [&](const std::string& name) {
                 return with(a.string("color"), [&](const std::string& color) {
                     return reply(add_project(c.store, name, color));
                 });
             });
         }},
        {"update_project", TrayRefresh::No,
         [](CommandContext& c, const Args& a) {
             return with(a.string("id"), [&](const std::string& id) {
                 return with(a.project_patch("patch"),
                             [&](const ProjectPatch& p) { return reply(update_project(c.store, id, p)); });
             });
         }},
        {"delete_project", TrayRefresh::OnSuccess,
         [](CommandContext& c, const Args& a) {
             return with(a.string("id"),
                         [&](const std::string& id) { return reply(delete_project(c.store, id)); });
         }},
        {"list_sections", TrayRefresh::No,
         [](CommandContext& c, const Args&) { return reply(list_sections(c.store)); }},
        {"add_section", TrayRefresh::No,
         [](CommandContext& c, const Args& a) {
             return with(a.string("projectId"), [&](const std::string& project) {
                 return with(a.string("name"), [&](const std::string& name) {
                     return reply(add_section(c.store, project, name));
                 });
             });
         }},
        {"delete_section", TrayRefresh::No,
         [](CommandContext& c, const Args& a) {
             return with(a.string("id"),
                         [&](const std::string& id) { return reply(delete_section(c.store, id)); });
         }},
        {"read_cache", TrayRefresh::No,
         [](CommandContext& c, const Args& a) {
             return with(a.string("name"), [&](const std::string& name) -> CommandReply {
                 auto r = read_cache(c.paths.cache_dir(), name);
                 if (!r) {
                     return unexpected(r.error());
                 }
                 std::string out;
                 json::append_optional_string(out, *r);
                 return out;
             });
         }},
        {"write_cache", TrayRefresh::No,
         [](CommandContext& c, const Args& a) {
             return with(a.string("name"), [&](const std::string& name) {
                 return with(a.string("data"), [&](const std::string& data) -> CommandReply {
                     if (auto r = write_cache(c.paths.cache_dir(), name, data); !r) {
                         return unexpected(r.error());
                     }
                     return std::string("null");
                 });
             });
         }},
        {"set_due_count", TrayRefresh::No,
         [](CommandContext& c, const Args& a) {
             return with(a.optional_count("count"),
                         [&](const std::optional<std::uint32_t>& n) -> CommandReply {
                             c.due_override.set(n);
                             refresh_due_badge(c.store, c.due_override, c.host);
                             return std::string("null");
                         });
         }},
        {"quit_app", TrayRefresh::No,
         [](CommandContext& c, const Args&) -> CommandReply {
             c.host.quit_app();
             return std::string("null");
         }},
    }};
    return table;
}

} // namespace

CommandReply dispatch(CommandContext& ctx, std::string_view command, std::string_view args_json) {
    const Command* found = nullptr;
    for (const auto& c : command_table()) {
        if (c.name == command) {
            found = &c;
            break;
        }
    }
    if (!found) {
        return unexpected("unknown command: " + std::string(command));
    }
    auto parsed = nlohmann::json::parse(args_json, nullptr, /*allow_exceptions=*/false);
    if (parsed.is_discarded()) {
        return unexpected("invalid arguments for command " + std::string(command) + ": not valid JSON");
    }
    if (!parsed.is_object()) {
        return unexpected("invalid arguments for command " + std::string(command) +
                          ": expected a JSON object");
    }
    CommandReply result = found->run(ctx, Args(command, parsed));
    if (result && found->refresh == TrayRefresh::OnSuccess) {
        refresh_due_badge(ctx.store, ctx.due_override, ctx.host);
    }
    return result;
}

} // namespace vantle::core
