#include "notifier.hpp"

#include <algorithm>
#include <cstddef>

namespace vantle::shell {

namespace {

// Past this many notifications still on screen the oldest no longer answer a click.
constexpr std::size_t kLiveLimit = 32;

struct ActionData {
    Notifier::OnOpen* on_open;
    std::string task_id;
};

} // namespace

Notifier::Notifier(std::filesystem::path icon_file) : m_icon_file(std::move(icon_file)) {
    notify_init("Vantle");
}

Notifier::~Notifier() {
    for (auto& notification : m_live) {
        g_signal_handlers_disconnect_by_data(notification.get(), this);
    }
    m_live.clear();
    notify_uninit();
}

std::expected<void, std::string> Notifier::show(const Notice& notice) {
    std::string icon = m_icon_file.string();
    GObjectPtr<NotifyNotification> notification(
        notify_notification_new(notice.title.c_str(), notice.body.empty() ? nullptr : notice.body.c_str(),
                                icon.empty() ? nullptr : icon.c_str()));
    // Lets the notification service group ours under the program's desktop entry.
    notify_notification_set_hint(notification.get(), "desktop-entry",
                                 g_variant_new_string("app.vantle.windows"));
    // "default" is the click on the notification itself; services that draw buttons show "Open".
    notify_notification_add_action(
        notification.get(), "default", "Open", &Notifier::on_action,
        new ActionData{&m_on_open, notice.task_id},
        +[](gpointer data) { delete static_cast<ActionData*>(data); });
    GErrorPtr error;
    if (!notify_notification_show(notification.get(), out_arg(error))) {
        return std::unexpected(
            std::string(error ? error->message : "the notification service did not answer"));
    }
    g_signal_connect(notification.get(), "closed", G_CALLBACK(&Notifier::on_closed), this);
    m_live.push_back(std::move(notification));
    while (m_live.size() > kLiveLimit) {
        g_signal_handlers_disconnect_by_data(m_live.front().get(), this);
        m_live.pop_front();
    }
    return {};
}

void Notifier::on_action(NotifyNotification* notification, char* /*action*/, void* data) {
    const auto* action = static_cast<const ActionData*>(data);
    notify_notification_close(notification, nullptr);
    if (*action->on_open) {
        (*action->on_open)(action->task_id);
    }
}

void Notifier::on_closed(NotifyNotification* notification, void* data) {
    static_cast<Notifier*>(data)->forget(notification);
}

void Notifier::forget(NotifyNotification* notification) {
    auto it =
        std::ranges::find_if(m_live, [notification](const auto& live) { return live.get() == notification; });
    if (it != m_live.end()) {
        g_signal_handlers_disconnect_by_data(notification, this);
        // Let go after the signal has run: the service may still be delivering to this object.
        g_idle_add_full(
            G_PRIORITY_DEFAULT_IDLE, +[](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, it->release(),
            g_object_unref);
        m_live.erase(it);
    }
}

} // namespace vantle::shell
