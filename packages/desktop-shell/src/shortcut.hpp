#pragma once

#include <expected>
#include <functional>
#include <string>

namespace vantle::shell {

// The text the shortcut is known by in messages, and its accelerator.
inline constexpr const char* kQuickAddShortcut = "ctrl+alt+a";
inline constexpr const char* kQuickAddAccelerator = "<Ctrl><Alt>A";

// Registers the system-wide Ctrl+Alt+A; `on_press` runs on the key press. Fails with the reason when the
// display has no global shortcuts or another program holds the combination. Needs GTK initialised.
// `on_press` must live as long as the program.
std::expected<void, std::string>
register_quick_add_shortcut(std::function<void(unsigned int event_time)>* on_press);

} // namespace vantle::shell
