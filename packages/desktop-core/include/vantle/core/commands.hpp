#pragma once

#include "vantle/core/due_count.hpp"
#include "vantle/core/host.hpp"
#include "vantle/core/paths.hpp"
#include "vantle/core/store.hpp"

#include <expected>
#include <string>
#include <string_view>

namespace vantle::core {

// Everything a command may touch; supplied by the core, never by the caller of a command.
struct CommandContext {
    Store& store;
    DueCountOverride& due_override;
    Paths paths;
    AppHost& host;
};

// JSON text of the result, or the one message string of the failure.
using CommandReply = std::expected<std::string, std::string>;

// The one handler for every named command: `args_json` must be a JSON object.
CommandReply dispatch(CommandContext& ctx, std::string_view command, std::string_view args_json);

} // namespace vantle::core
