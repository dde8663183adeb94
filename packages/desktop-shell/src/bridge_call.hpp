#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace vantle::shell {

// One call from the page: the JSON text {"cmd": string, "args": object|null} sent by the marker object.
struct BridgeCall {
    std::string command;
    std::string args_json; // always a JSON object; a missing or null args becomes {}
};

// Decodes the page's message, or gives the host's rejection text for a malformed one.
std::expected<BridgeCall, std::string> parse_bridge_call(std::string_view text);

// The host's own rejection texts.
std::string unknown_command_message(std::string_view command);
std::string bad_arguments_message(std::string_view command, std::string_view detail);

} // namespace vantle::shell
