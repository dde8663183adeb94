#include "tray.hpp"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include <array>
#include <string_view>

namespace vantle::shell {

namespace {

struct MenuEntry {
    const char* id; // nullptr for the separator
    const char* text;
};

// The menu, top to bottom. The tab puts the shortcut hint in the item's text; the real shortcut is global.
constexpr std::array<MenuEntry, 4> kMenu{{
    {"quick-add", "Quick Add\tCtrl+Alt+A"},
    {"my-day", "Open My day"},
    {nullptr, nullptr},
    {"quit", "Quit Vantle"},
}};

constexpr const char* kItemIdKey = "vantle-item-id";

} // namespace

Tray::Tray(const std::filesystem::path& icon_file, Actions actions) : m_actions(std::move(actions)) {
    std::string id(core::kTrayId);
    std::string icon_dir = icon_file.parent_path().string();
    std::string icon_name = icon_file.stem().string();
    m_indicator.reset(app_indicator_new_with_path(
        id.c_str(), icon_name.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS, icon_dir.c_str()));
    app_indicator_set_icon_full(m_indicator.get(), icon_name.c_str(), "Vantle");

    // Owned here: the floating reference becomes ours.
    m_menu.reset(GTK_WIDGET(g_object_ref_sink(gtk_menu_new())));
    GtkWidget* my_day = nullptr;
    for (const auto& entry : kMenu) {
        GtkWidget* item =
            entry.id == nullptr ? gtk_separator_menu_item_new() : gtk_menu_item_new_with_label(entry.text);
        if (entry.id != nullptr) {
            g_object_set_data(G_OBJECT(item), kItemIdKey, const_cast<char*>(entry.id));
            g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem* self, gpointer data) {
                                 const auto* item_id =
                                     static_cast<const char*>(g_object_get_data(G_OBJECT(self), kItemIdKey));
                                 static_cast<Tray*>(data)->activate(item_id);
                             }),
                             this);
            if (std::string_view(entry.id) == "my-day") {
                my_day = item;
            }
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(m_menu.get()), item);
    }
    gtk_widget_show_all(m_menu.get());
    app_indicator_set_menu(m_indicator.get(), GTK_MENU(m_menu.get()));
    // Tray hosts open the menu on a left click; a middle click brings the window straight back.
    app_indicator_set_secondary_activate_target(m_indicator.get(), my_day);
    app_indicator_set_status(m_indicator.get(), APP_INDICATOR_STATUS_ACTIVE);
}

void Tray::set_tooltip(const std::string& text) {
    app_indicator_set_title(m_indicator.get(), text.c_str());
}

void Tray::set_title(const std::optional<std::string>& title) {
    // The guide reserves room for the widest count a label will show.
    app_indicator_set_label(m_indicator.get(), title ? title->c_str() : "", "9999");
}

void Tray::activate(const std::string& item_id) {
    if (item_id == "quick-add") {
        m_actions.quick_add();
    } else if (item_id == "my-day") {
        m_actions.my_day();
    } else if (item_id == "quit") {
        m_actions.quit();
    }
}

} // namespace vantle::shell
