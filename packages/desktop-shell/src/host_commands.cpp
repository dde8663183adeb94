/*
 * Serves the page calls that concern the shell itself: window, autostart, external addresses,
 * notifications, secrets and the server address. A call is matched by name against a fixed table,
 * and its handler decodes the arguments, uses one of the host services and turns the outcome into
 * JSON text or a rejection. A name that is not in the table gives no answer at all, which lets the
 * bridge pass the call on to the core.
 */
#include "host_commands.hpp"

#include "policy.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>

namespace vantle::shell {

namespace {

using Reply = core::CommandReply;
using Handler = Reply (*)(HostServices&, const BridgeCall&);

struct HostCommand {
    std::string_view name;
    Handler run;
};

// The JSON text sent when a command succeeds with nothing to report; a reply must be JSON, so an
// empty string would not do.
const std::string kNull = "null";

Reply from(const std::expected<void, std::string>& result) {
    if (!result) {
        return std::unexpected(result.error());
    }
    return kNull;
}

// Parses without throwing. Text that is not JSON yields a discarded value in which no key is
// found, so a required argument is then reported as missing.
nlohmann::json arguments(const BridgeCall& call) {
    return nlohmann::json::parse(call.args_json, nullptr, false);
}

// A required string argument, or the host's decoding message.
std::expected<std::string, std::string> string_arg(const BridgeCall& call, const nlohmann::json& args,
                                                   const char* key) {
    auto it = args.find(key);
    // An explicit null counts as missing, not as a wrong type: {"url":null} gives "missing
    // argument", {"url":5} gives "expected a string".
    if (it == args.end() || it->is_null()) {
        return std::unexpected(
            bad_arguments_message(call.command, std::string("\"") + key + "\": missing argument"));
    }
    if (!it->is_string()) {
        return std::unexpected(
            bad_arguments_message(call.command, std::string("\"") + key + "\": expected a string"));
    }
    return it->get<std::string>();
}

Reply open_url(HostServices& services, const BridgeCall& call) {
    auto url = string_arg(call, arguments(call), "url");
    if (!url) {
        return std::unexpected(url.error());
    }
    // The one place that decides which addresses may leave the window.
    if (!is_external_address(*url)) {
        return std::unexpected(std::string("only web, mail and telephone addresses can be opened"));
    }
    return from(services.open_external(*url));
}

Reply show_notification(HostServices& services, const BridgeCall& call) {
    auto args = arguments(call);
    auto title = string_arg(call, args, "title");
    if (!title) {
        return std::unexpected(title.error());
    }
    // The body and the task are optional: a value that is not text is left out rather than refused.
    auto optional_text = [&args](const char* key) {
        auto it = args.find(key);
        return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // An empty body or task_id is how an absent one reaches the service, so a sent empty string
    // and a left-out key look the same there.
    return from(services.show_notification(Notice{
        .title = *title,
        .body = optional_text("body"),
        .task_id = optional_text("taskId"),
    }));
}

// The key of a secret command: text that is not empty.
std::expected<std::string, std::string> secret_key(const BridgeCall& call, const nlohmann::json& args) {
    auto key = string_arg(call, args, "key");
    // The first test keeps string_arg's own error intact; only a key that decoded well is checked
    // for emptiness.
    if (key && key->empty()) {
        return std::unexpected(bad_arguments_message(call.command, "\"key\": must not be empty"));
    }
    return key;
}

Reply secret_get(HostServices& services, const BridgeCall& call) {
    auto key = secret_key(call, arguments(call));
    if (!key) {
        return std::unexpected(key.error());
    }
    auto value = services.secrets.get(*key);
    if (!value) {
        return std::unexpected(value.error());
    }
    const std::optional<std::string>& kept = *value;
    // Two levels are unpacked here: the outer result says whether the lookup worked, the inner
    // optional whether a secret is kept. No secret is a success and answers null.
    if (!kept.has_value()) {
        return kNull;
    }
    // Quoted as a JSON string, so a kept secret with the text null arrives as "null" and differs
    // from the bare null above. The replace handler puts a replacement character where bytes are
    // not valid UTF-8; the default handler would throw.
    return nlohmann::json(*kept).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

Reply secret_set(HostServices& services, const BridgeCall& call) {
    auto args = arguments(call);
    auto key = secret_key(call, args);
    if (!key) {
        return std::unexpected(key.error());
    }
    // Unlike the key, the value may be empty.
    auto value = string_arg(call, args, "value");
    if (!value) {
        return std::unexpected(value.error());
    }
    return from(services.secrets.set(*key, *value));
}

Reply secret_delete(HostServices& services, const BridgeCall& call) {
    auto key = secret_key(call, arguments(call));
    if (!key) {
        return std::unexpected(key.error());
    }
    return from(services.secrets.remove(*key));
}

// Answers whether the page's connections already reach the chosen server, or it must load again.
Reply server_address_set(HostServices& services, const BridgeCall& call) {
    auto url = string_arg(call, arguments(call), "url");
    if (!url) {
        return std::unexpected(url.error());
    }
    auto in_force = services.server_address.choose(*url);
    // Tests only whether the choice succeeded. A false held inside is still a success and is
    // answered below as false, not as a rejection.
    if (!in_force) {
        return std::unexpected(in_force.error());
    }
    return std::string(*in_force ? "true" : "false");
}

// Keep the array size equal to the number of rows. Too small does not compile, but too large
// leaves rows with an empty name and a null handler, and a call whose cmd is "" would match one
// and call through the null pointer.
const std::array<HostCommand, 13>& host_command_table() {
    static const std::array<HostCommand, 13> table = {{
        {"window_minimize",
         [](HostServices& s, const BridgeCall&) -> Reply {
             s.window.minimize();
             return kNull;
         }},
        {"window_toggle_maximize",
         [](HostServices& s, const BridgeCall&) -> Reply {
             s.window.toggle_maximize();
             return kNull;
         }},
        {"window_hide",
         [](HostServices& s, const BridgeCall&) -> Reply {
             s.window.hide();
             return kNull;
         }},
        {"window_start_drag",
         [](HostServices& s, const BridgeCall&) -> Reply {
             s.window.start_drag();
             return kNull;
         }},
        {"autostart_enable", [](HostServices& s, const BridgeCall&) { return from(s.autostart.enable()); }},
        {"autostart_disable", [](HostServices& s, const BridgeCall&) { return from(s.autostart.disable()); }},
        {"autostart_is_enabled",
         [](HostServices& s, const BridgeCall&) -> Reply {
             return std::string(s.autostart.is_enabled() ? "true" : "false");
         }},
        {"open_url", open_url},
        {"notification_show", show_notification},
        {"secret_get", secret_get},
        {"secret_set", secret_set},
        {"secret_delete", secret_delete},
        {"server_address_set", server_address_set},
    }};
    return table;
}

} // namespace

// The empty optional means "not a host command", while a failed command is a filled optional
// holding an error. The bridge asks here first, so these commands work before the store is open,
// and a core command with the same name as a row would not be reached.
std::optional<Reply> run_host_command(HostServices& services, const BridgeCall& call) {
    for (const auto& command : host_command_table()) {
        if (command.name == call.command) {
            return command.run(services, call);
        }
    }
    return std::nullopt;
}

} // namespace vantle::shell
