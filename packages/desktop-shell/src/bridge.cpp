#include "bridge.hpp"

#include "bridge_call.hpp"

#include <string>

namespace vantle::shell {

core::CommandReply Bridge::answer(std::string_view message) {
    auto call = parse_bridge_call(message);
    if (!call) {
        return std::unexpected(call.error());
    }
    if (m_marks.enabled()) {
        if (call->command == "__startup_mark") {
            // Only the two names the marks script sends; nothing else from the page is printed.
            const bool painted = call->args_json.find("\"view-painted\"") != std::string::npos;
            m_marks.mark(painted ? "view-painted" : "first-page-script");
            return std::string("null");
        }
        if (m_first_call) {
            m_marks.mark("first-call " + call->command);
            m_first_call = false;
        }
    }
    if (auto answer = run_host_command(m_services, *call)) {
        return *answer;
    }
    if (!m_context) {
        return std::unexpected(std::string("the store is not open"));
    }
    auto started = StartupMarks::now_ns();
    auto answer = core::dispatch(*m_context, call->command, call->args_json);
    m_marks.dispatch_time(call->command, started);
    return answer;
}

} // namespace vantle::shell
