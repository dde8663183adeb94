#pragma once

#include "glib_ptr.hpp"
#include "notice.hpp"

#include <libnotify/notify.h>

#include <expected>
#include <filesystem>
#include <functional>
#include <list>
#include <string>

namespace vantle::shell {

// Desktop notifications through the freedesktop notification service (libnotify).
class Notifier {
public:
    // What a click on one of our notifications does; it gets the notice's task id (empty for none).
    using OnOpen = std::function<void(const std::string& task_id)>;

    explicit Notifier(std::filesystem::path icon_file);
    ~Notifier();
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    void set_icon(std::filesystem::path icon_file) { m_icon_file = std::move(icon_file); }
    void set_on_open(OnOpen on_open) { m_on_open = std::move(on_open); }

    // Fails with the service's error, e.g. when no notification service runs; never crashes.
    std::expected<void, std::string> show(const Notice& notice);

private:
    static void on_action(NotifyNotification* notification, char* action, void* data);
    static void on_closed(NotifyNotification* notification, void* data);
    void forget(NotifyNotification* notification);

    std::filesystem::path m_icon_file;
    OnOpen m_on_open;
    // A notification's click reaches us only while its object lives: each is kept until the service
    // closes it, and the oldest are let go past a bound, for services that never say so.
    std::list<GObjectPtr<NotifyNotification>> m_live;
};

} // namespace vantle::shell
