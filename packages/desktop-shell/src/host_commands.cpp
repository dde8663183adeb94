#include "host_commands.hpp"

#include "policy.hpp"

#include <nlohmann/json.hpp>

namespace vantle::shell {

namespace {

using Reply = core::CommandReply;

const std::string kNull = "null";

Reply from(const std::expected<void, std::string>& result) {
    if (!result) {
        return std::unexpected(result.error());
    }
    return kNull;
}

// A required string argument, or the host's decoding message.
std::expected<std::string, std::string> string_arg(const BridgeCall& call, const nlohmann::json& args,
                                                   const char* key) {
    auto it = args.find(key);
    if (it == args.end() || it->is_null()) {
        return std::unexpected(
            bad_arguments_message(call.command, std::string("\"") + key + "\": missing argument"));
    }
    if (!it->is_string()) {
        return std::unexpected(
            bad_arguments_message(call.command, std::string("\"") + key + "\": expected a string"));
    }
    return it->get<std::string>();
}

void start_drag(GtkWindow* window) {
    // The page's drag area asks on mouse down; the window manager moves the window from the pointer's
    // current place.
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    gint x = 0;
    gint y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(window, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
}

} // namespace

std::optional<Reply> run_host_command(HostServices& services, const BridgeCall& call) {
    const std::string& name = call.command;
    if (name == "window_minimize") {
        gtk_window_iconify(services.window);
        return kNull;
    }
    if (name == "window_toggle_maximize") {
        if (gtk_window_is_maximized(services.window)) {
            gtk_window_unmaximize(services.window);
        } else {
            gtk_window_maximize(services.window);
        }
        return kNull;
    }
    if (name == "window_hide") {
        gtk_widget_hide(GTK_WIDGET(services.window));
        return kNull;
    }
    if (name == "window_start_drag") {
        start_drag(services.window);
        return kNull;
    }
    if (name == "autostart_enable") {
        return from(services.autostart.enable());
    }
    if (name == "autostart_disable") {
        return from(services.autostart.disable());
    }
    if (name == "autostart_is_enabled") {
        return std::string(services.autostart.is_enabled() ? "true" : "false");
    }
    if (name == "open_url" || name == "notification_show") {
        auto args = nlohmann::json::parse(call.args_json, nullptr, false);
        if (name == "open_url") {
            auto url = string_arg(call, args, "url");
            if (!url) {
                return std::unexpected(url.error());
            }
            if (!is_external_address(*url)) {
                return std::unexpected(std::string("only web, mail and telephone addresses can be opened"));
            }
            return from(services.open_external(*url));
        }
        auto title = string_arg(call, args, "title");
        if (!title) {
            return std::unexpected(title.error());
        }
        std::string body;
        if (auto it = args.find("body"); it != args.end() && it->is_string()) {
            body = it->get<std::string>();
        }
        return from(services.notifier.show(*title, body));
    }
    return std::nullopt;
}

} // namespace vantle::shell
