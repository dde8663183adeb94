#pragma once

#include "autostart.hpp"
#include "bridge_call.hpp"
#include "notice.hpp"
#include "secret_store.hpp"
#include "server_address.hpp"
#include "vantle/core/commands.hpp"
#include "window_controls.hpp"

#include <expected>
#include <functional>
#include <optional>
#include <string>

namespace vantle::shell {

// The services behind the commands the shell answers itself: the page's own title bar, start with the
// system, desktop notifications, opening addresses outside and the page's secrets.
struct HostServices {
    WindowControls& window;
    const Autostart& autostart;
    std::function<std::expected<void, std::string>(const Notice& notice)> show_notification;
    // Only ever given an address the navigation policy counts as external.
    std::function<std::expected<void, std::string>(const std::string& uri)> open_external;
    SecretStore& secrets;
    ServerAddress& server_address;
};

// Answers `call` when it names one of the shell's own commands; nullopt hands it on to the core.
std::optional<core::CommandReply> run_host_command(HostServices& services, const BridgeCall& call);

} // namespace vantle::shell
