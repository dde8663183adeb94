#pragma once

#include "glib_ptr.hpp"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vantle::shell {

// The files built into the program: the interface under /app/vantle/ui, the shell's page scripts and
// the application icon under /app/vantle/shell. Registered once at start (app.cpp).

// A file of the interface by its bundle path ("/index.html"), or empty.
GBytesPtr lookup_interface_file(const std::string& path);

// One of the shell's page scripts ("bridge.js"); empty when the bundle lacks it.
std::string shell_script(std::string_view name);

// Resource paths of the application icon, smallest first. The largest one is the tray's image.
inline constexpr const char* kIconResources[] = {
    "/app/vantle/shell/icons/app.vantle.windows-32.png",
    "/app/vantle/shell/icons/app.vantle.windows-128.png",
    "/app/vantle/shell/icons/app.vantle.windows-256.png",
};
inline constexpr const char* kIconName = "app.vantle.windows";

// Writes the bundle's icon into `dir` as "<kIconName>.png" (tray hosts and the notification service
// load icons from files) and returns the file. Fails with "bundle icon missing" when the build has none.
std::expected<std::filesystem::path, std::string> export_icon(const std::filesystem::path& dir);

} // namespace vantle::shell
