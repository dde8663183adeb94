#include "bridge.hpp"

#include "bridge_call.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

namespace vantle::shell {

namespace {

// A page mark's name as printed, or empty when it is not a short lower-case name: the page's
// text never reaches the output as it is.
std::string page_mark_name(const std::string& args_json) {
    auto args = nlohmann::json::parse(args_json, nullptr, false);
    if (!args.is_object() || !args.contains("name") || !args["name"].is_string()) {
        return {};
    }
    auto name = args["name"].get<std::string>();
    bool plain = !name.empty() && name.size() <= 40 &&
                 std::ranges::all_of(name, [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; });
    return plain ? name : std::string();
}

} // namespace

core::CommandReply Bridge::answer(std::string_view message) {
    auto call = parse_bridge_call(message);
    if (!call) {
        return std::unexpected(call.error());
    }
    if (m_marks.enabled()) {
        if (call->command == "__startup_mark") {
            // The marks script forwards the interface's own start-up marks by name.
            if (auto name = page_mark_name(call->args_json); !name.empty()) {
                m_marks.mark(name);
            }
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
