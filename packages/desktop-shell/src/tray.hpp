#pragma once

#include "glib_ptr.hpp"
#include "vantle/core/host.hpp"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

// The toolkits' own forward declarations, spelled as their headers spell them.
// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming)
typedef struct _AppIndicator AppIndicator;
typedef struct _GtkWidget GtkWidget;
// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)

namespace vantle::shell {

// The tray icon: a StatusNotifierItem through ayatana-appindicator. The indicator has no tooltip, so the
// core's tooltip becomes the indicator's title (what tray hosts show on hover) and the core's title
// becomes the label beside the icon.
class Tray final : public core::TrayIcon {
public:
    struct Actions {
        std::function<void()> quick_add;
        std::function<void()> my_day;
        std::function<void()> quit;
    };

    // `icon_file` is the application icon on disk (tray hosts read icons from files).
    Tray(const std::filesystem::path& icon_file, Actions actions);
    ~Tray() override = default;
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    void set_tooltip(const std::string& text) override;
    void set_title(const std::optional<std::string>& title) override;

    // Runs the action of the menu item with that id; other ids are ignored.
    void activate(const std::string& item_id);

private:
    // Declared before the indicator, so that the indicator lets go of it first.
    GObjectPtr<GtkWidget> m_menu;
    GObjectPtr<AppIndicator> m_indicator;
    Actions m_actions;
};

} // namespace vantle::shell
