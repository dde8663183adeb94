#pragma once

#include "bridge_channel.hpp"
#include "host_commands.hpp"
#include "startup_marks.hpp"

#include "vantle/core/commands.hpp"

#include <optional>
#include <string_view>

namespace vantle::shell {

// Answers the page's calls: decodes the message, runs the shell's own commands, hands the rest to the
// core once the store is open. Replies are JSON text or the rejection text.
class Bridge {
public:
    Bridge(HostServices services, const StartupMarks& marks)
        : m_services(std::move(services)), m_marks(marks) {}

    // From here on the core's commands are served.
    void open(core::CommandContext context) { m_context.emplace(std::move(context)); }

    // With start-up marks on, the first call also marks the route it came by ("bridge extension" or
    // "bridge script-message"), so a benchmark or a test can tell which one the page uses.
    core::CommandReply answer(std::string_view message,
                              bridge_channel::Route route = bridge_channel::Route::ScriptMessage);

private:
    HostServices m_services;
    const StartupMarks& m_marks;
    std::optional<core::CommandContext> m_context;
    bool m_first_call = true;
};

} // namespace vantle::shell
