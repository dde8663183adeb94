#pragma once

namespace vantle::shell {

// What the page's own title bar asks of the window. The GTK main window implements it; tests use a
// stand-in, so the host commands run without a display.
class WindowControls {
public:
    virtual ~WindowControls() = default;
    virtual void minimize() = 0;
    virtual void toggle_maximize() = 0;
    // Closing only hides: the program lives on in the tray.
    virtual void hide() = 0;
    // Moves the window with the pointer, from where the pointer is now.
    virtual void start_drag() = 0;
};

} // namespace vantle::shell
