#pragma once

#include "autostart.hpp"
#include "bridge_call.hpp"
#include "notifier.hpp"
#include "vantle/core/commands.hpp"

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

namespace vantle::shell {

// The services behind the commands the shell answers itself: the page's own title bar, start with the
// system, desktop notifications and opening addresses outside.
struct HostServices {
    GtkWindow* window;
    const Autostart& autostart;
    const Notifier& notifier;
    std::function<std::expected<void, std::string>(const std::string& uri)> open_external;
};

// Answers `call` when it names one of the shell's own commands; nullopt hands it on to the core.
std::optional<core::CommandReply> run_host_command(HostServices& services, const BridgeCall& call);

} // namespace vantle::shell
