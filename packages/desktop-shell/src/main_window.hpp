#pragma once

#include "window_controls.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vantle::shell {

// The main window around `view`: frameless (the interface draws its own title bar), resizable from its
// edges, and hidden rather than destroyed when closed. Not shown yet.
GtkWidget* create_main_window(WebKitWebView* view);

// The page's title bar buttons acting on the real window.
class GtkWindowControls final : public WindowControls {
public:
    explicit GtkWindowControls(GtkWindow* window) : m_window(window) {}

    void minimize() override;
    void toggle_maximize() override;
    void hide() override;
    void start_drag() override;

private:
    GtkWindow* m_window;
};

} // namespace vantle::shell
