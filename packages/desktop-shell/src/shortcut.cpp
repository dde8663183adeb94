#include "shortcut.hpp"

#include <keybinder.h>

namespace vantle::shell {

std::expected<void, std::string> register_quick_add_shortcut(std::function<void(unsigned int)>* on_press) {
    keybinder_init();
    if (!keybinder_supported()) {
        return std::unexpected(std::string("global shortcuts need an X11 display"));
    }
    bool bound = keybinder_bind(
        kQuickAddAccelerator,
        +[](const char*, void* data) {
            (*static_cast<std::function<void(unsigned int)>*>(data))(keybinder_get_current_event_time());
        },
        on_press);
    if (!bound) {
        return std::unexpected(std::string("the combination is held by another program"));
    }
    return {};
}

} // namespace vantle::shell
