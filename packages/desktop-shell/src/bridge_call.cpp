/*
 * Turns the page's raw JSON text into a command name and an argument text, and words the
 * rejections that the command handlers share. Malformed input comes back as an error value, since
 * parsing is told not to throw.
 */
#include "bridge_call.hpp"

#include <nlohmann/json.hpp>

namespace vantle::shell {

std::string unknown_command_message(std::string_view command) {
    return "unknown command: " + std::string(command);
}

std::string bad_arguments_message(std::string_view command, std::string_view detail) {
    return "invalid arguments for command " + std::string(command) + ": " + std::string(detail);
}

std::expected<BridgeCall, std::string> parse_bridge_call(std::string_view text) {
    // ordered_json keeps the page's key order in the arguments handed on to the core.
    auto message = nlohmann::ordered_json::parse(text, nullptr, false);
    if (message.is_discarded() || !message.is_object()) {
        return std::unexpected(
            std::string("invalid host call: expected {\"cmd\": string, \"args\": object}"));
    }
    auto cmd = message.find("cmd");
    if (cmd == message.end() || !cmd->is_string()) {
        return std::unexpected(std::string("invalid host call: the command name must be a string"));
    }
    // Starts with "{}" so that the early return for absent or null args already carries a valid
    // object: {"cmd":"window_hide"} gives window_hide with {}.
    BridgeCall call{cmd->get<std::string>(), "{}"};
    auto args = message.find("args");
    if (args == message.end() || args->is_null()) {
        return call;
    }
    // An array, string or number is refused here, so handlers can look up keys without checking
    // the type again.
    if (!args->is_object()) {
        return std::unexpected(bad_arguments_message(call.command, "expected a JSON object"));
    }
    call.args_json = args->dump();
    return call;
}

} // namespace vantle::shell
