#pragma once

#include "bridge_channel.hpp"
#include "server_address.hpp"
#include "vantle/core/commands.hpp"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vantle::shell {

enum class Automation { Off, On };

struct WebViewOptions {
    std::filesystem::path data_dir;  // localStorage, IndexedDB and the like
    std::filesystem::path cache_dir; // the engine's caches
    Automation automation = Automation::Off;
    bool startup_marks = false;           // report the first page script (benchmarks only)
    ServerAddress* server = nullptr;      // the one origin the page may connect to besides its own
    std::filesystem::path extensions_dir; // the web process extension's folder; none when empty
};

// What the view needs from the program. Must outlive the view.
struct WebViewHandlers {
    // One call from the page: the marker object's JSON text; answers JSON text or the rejection text.
    std::function<core::CommandReply(std::string_view message, bridge_channel::Route route)> on_call;
    // A web, mail or telephone address the user asked to open outside.
    std::function<void(const std::string& uri)> open_external;
    // The page or the automation session closed the view.
    std::function<void()> on_close;
    // An automation session wants the view on screen.
    std::function<void()> on_automation_show;
};

// Builds the web view with our scheme, the bridge and the page scripts, refusing every navigation that
// leaves our origin. Loads nothing yet.
WebKitWebView* create_web_view(const WebViewOptions& options, WebViewHandlers& handlers);

// Sends one event to the page's listeners; `payload_json` must be JSON text.
void emit_event(WebKitWebView* view, std::string_view event, std::string_view payload_json);

} // namespace vantle::shell
