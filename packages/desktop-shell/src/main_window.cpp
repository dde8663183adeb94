#include "main_window.hpp"

#include "bundle.hpp"
#include "glib_ptr.hpp"

#include "vantle/core/paths.hpp"

#include <optional>
#include <vector>

namespace vantle::shell {

namespace {

// The main window's configuration.
constexpr const char* kWindowLabel = "main";
constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr int kMinWidth = 720;
constexpr int kMinHeight = 520;
// Without a native frame the window's own edges resize it; this is how wide they are.
constexpr int kResizeBorder = 5;

// Which edge of a frameless window the pointer is on, if any.
std::optional<GdkWindowEdge> edge_at(GtkWindow* window, double x, double y) {
    if (gtk_window_is_maximized(window) || !gtk_window_get_resizable(window)) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    bool left = x < kResizeBorder;
    bool right = x >= width - kResizeBorder;
    bool top = y < kResizeBorder;
    bool bottom = y >= height - kResizeBorder;
    if (top && left)
        return GDK_WINDOW_EDGE_NORTH_WEST;
    if (top && right)
        return GDK_WINDOW_EDGE_NORTH_EAST;
    if (bottom && left)
        return GDK_WINDOW_EDGE_SOUTH_WEST;
    if (bottom && right)
        return GDK_WINDOW_EDGE_SOUTH_EAST;
    if (top)
        return GDK_WINDOW_EDGE_NORTH;
    if (bottom)
        return GDK_WINDOW_EDGE_SOUTH;
    if (left)
        return GDK_WINDOW_EDGE_WEST;
    if (right)
        return GDK_WINDOW_EDGE_EAST;
    return std::nullopt;
}

const char* cursor_for(GdkWindowEdge edge) {
    switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST:
        return "nw-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST:
        return "ne-resize";
    case GDK_WINDOW_EDGE_SOUTH_WEST:
        return "sw-resize";
    case GDK_WINDOW_EDGE_SOUTH_EAST:
        return "se-resize";
    case GDK_WINDOW_EDGE_NORTH:
        return "n-resize";
    case GDK_WINDOW_EDGE_SOUTH:
        return "s-resize";
    case GDK_WINDOW_EDGE_WEST:
        return "w-resize";
    case GDK_WINDOW_EDGE_EAST:
        return "e-resize";
    }
    return "default";
}

void set_icons(GtkWindow* window) {
    std::vector<GObjectPtr<GdkPixbuf>> pixbufs;
    GListPtr icons;
    for (const char* resource : kIconResources) {
        if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_resource(resource, nullptr)) {
            pixbufs.emplace_back(pixbuf);
            icons.reset(g_list_append(icons.release(), pixbuf));
        }
    }
    gtk_window_set_icon_list(window, icons.get());
}

gboolean on_pointer_motion(GtkWidget* view, GdkEventMotion* event, gpointer data) {
    auto edge = edge_at(GTK_WINDOW(data), event->x, event->y);
    if (!edge) {
        return FALSE;
    }
    GObjectPtr<GdkCursor> cursor(gdk_cursor_new_from_name(gtk_widget_get_display(view), cursor_for(*edge)));
    gdk_window_set_cursor(gtk_widget_get_window(view), cursor.get());
    return TRUE;
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* target = GTK_WINDOW(data);
    if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) {
        return FALSE;
    }
    auto edge = edge_at(target, event->x, event->y);
    if (!edge) {
        return FALSE;
    }
    gtk_window_begin_resize_drag(target, *edge, static_cast<gint>(event->button),
                                 static_cast<gint>(event->x_root), static_cast<gint>(event->y_root),
                                 event->time);
    return TRUE;
}

} // namespace

GtkWidget* create_main_window(WebKitWebView* view) {
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, core::kProductName);
    gtk_window_set_role(window, kWindowLabel);
    gtk_window_set_default_size(window, kWidth, kHeight);
    GdkGeometry geometry{};
    geometry.min_width = kMinWidth;
    geometry.min_height = kMinHeight;
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    // The interface draws its own title bar.
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_resizable(window, TRUE);
    set_icons(window);

    // Closing hides: the program lives on in the tray.
    g_signal_connect(widget, "delete-event",
                     G_CALLBACK(+[](GtkWidget* self, GdkEvent*, gpointer) -> gboolean {
                         gtk_widget_hide(self);
                         return TRUE;
                     }),
                     nullptr);

    gtk_container_add(GTK_CONTAINER(widget), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));

    // Resizing from the edges of the frameless window: the view gets the pointer first.
    gtk_widget_add_events(GTK_WIDGET(view), GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
    g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_pointer_motion), widget);
    g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), widget);
    return widget;
}

void GtkWindowControls::minimize() {
    gtk_window_iconify(m_window);
}

void GtkWindowControls::toggle_maximize() {
    if (gtk_window_is_maximized(m_window)) {
        gtk_window_unmaximize(m_window);
    } else {
        gtk_window_maximize(m_window);
    }
}

void GtkWindowControls::hide() {
    gtk_widget_hide(GTK_WIDGET(m_window));
}

void GtkWindowControls::start_drag() {
    // The page's drag area asks on mouse down; the window manager moves the window from the pointer's
    // current place.
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(m_window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    gint x = 0;
    gint y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(m_window, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
}

} // namespace vantle::shell
