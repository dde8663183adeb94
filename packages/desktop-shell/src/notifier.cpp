#include "notifier.hpp"

#include "glib_ptr.hpp"

#include <libnotify/notify.h>

namespace vantle::shell {

Notifier::Notifier(std::filesystem::path icon_file) : m_icon_file(std::move(icon_file)) {
    notify_init("Vantle");
}

Notifier::~Notifier() {
    notify_uninit();
}

std::expected<void, std::string> Notifier::show(const std::string& title, const std::string& body) const {
    std::string icon = m_icon_file.string();
    GObjectPtr<NotifyNotification> notification(notify_notification_new(
        title.c_str(), body.empty() ? nullptr : body.c_str(), icon.empty() ? nullptr : icon.c_str()));
    // Lets the notification service group ours under the program's desktop entry.
    notify_notification_set_hint(notification.get(), "desktop-entry",
                                 g_variant_new_string("app.vantle.windows"));
    GErrorPtr error;
    if (!notify_notification_show(notification.get(), out_arg(error))) {
        return std::unexpected(
            std::string(error ? error->message : "the notification service did not answer"));
    }
    return {};
}

} // namespace vantle::shell
