#include "bridge.hpp"

#include "bridge_call.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace vantle::shell {

namespace {

struct PageMark {
    std::string name;    // empty when the page sent anything but a short lower-case name
    double page_ms = -1; // the page's own time of the mark, or negative when it sent none
};

// The page's text never reaches the output as it is: only a plain name and a finite time.
PageMark page_mark(const std::string& args_json) {
    auto args = nlohmann::json::parse(args_json, nullptr, false);
    if (!args.is_object() || !args.contains("name") || !args["name"].is_string()) {
        return {};
    }
    PageMark mark;
    auto name = args["name"].get<std::string>();
    if (!name.empty() && name.size() <= 40 &&
        std::ranges::all_of(name, [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; })) {
        mark.name = std::move(name);
    }
    if (args.contains("at") && args["at"].is_number()) {
        double at = args["at"].get<double>();
        if (std::isfinite(at) && at >= 0) {
            mark.page_ms = at;
        }
    }
    return mark;
}

} // namespace

core::CommandReply Bridge::answer(std::string_view message, bridge_channel::Route route) {
    auto call = parse_bridge_call(message);
    if (!call) {
        return std::unexpected(call.error());
    }
    if (m_marks.enabled()) {
        if (call->command == "__startup_mark") {
            // The marks script forwards the interface's own start-up marks by name.
            if (auto mark = page_mark(call->args_json); !mark.name.empty()) {
                m_marks.mark(mark.name);
                if (mark.page_ms >= 0) {
                    m_marks.page_mark(mark.name, mark.page_ms);
                }
            }
            return std::string("null");
        }
        if (m_first_call) {
            m_marks.mark("first-call " + call->command);
            m_marks.mark(route == bridge_channel::Route::Extension ? "bridge extension"
                                                                   : "bridge script-message");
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
