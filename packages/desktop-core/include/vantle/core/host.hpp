#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace vantle::core {

// The tray icon as the core sees it. The desktop shell maps these onto the platform's indicator.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    virtual void set_tooltip(const std::string& text) = 0;
    // nullopt removes the title.
    virtual void set_title(const std::optional<std::string>& title) = 0;
};

inline constexpr std::string_view kTrayId = "vantle-tray";

// What the commands need from the window host. The desktop shell implements it; headless callers
// (vantle-cmd, tests) use a host without a window.
class AppHost {
public:
    virtual ~AppHost() = default;
    // Asks the host to exit the application with code 0.
    virtual void quit_app() = 0;
    // The tray icon with that id, or nullptr when there is none.
    virtual TrayIcon* tray_by_id(std::string_view id) = 0;
    // Runs the tray's due-count refresh that a change asks for. A host with an event loop runs it after the
    // command has answered, and requests made before it runs are one run: the reply does not wait for the
    // count, and a burst of writes counts once. `refresh` refers only to objects that outlive the host's
    // loop. Without a loop it runs at once.
    virtual void refresh_due_later(std::function<void()> refresh) {
        const auto run = std::move(refresh); // by value: a deferring host keeps it
        run();
    }
};

} // namespace vantle::core
