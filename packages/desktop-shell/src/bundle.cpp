/*
 * Reads the interface, the page scripts and the icon from the GResource data built into the
 * program, and copies the icon out to a real file. The resources must be registered before any
 * lookup can succeed; a lookup that finds nothing gives an empty result.
 */
#include "bundle.hpp"

#include "glib_ptr.hpp"

#include <gio/gio.h>

#include <system_error>

namespace vantle::shell {

GBytesPtr lookup_interface_file(const std::string& path) {
    // The path must bring its own leading slash: "/index.html" becomes
    // "/app/vantle/ui/index.html".
    std::string resource = "/app/vantle/ui" + path;
    return GBytesPtr(g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
}

std::string shell_script(std::string_view name) {
    std::string resource = "/app/vantle/shell/resources/" + std::string(name);
    GBytesPtr bytes(g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
    if (!bytes) {
        return {};
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes.get(), &size));
    // Copied because the bytes are released on return.
    return std::string(data, size);
}

std::expected<std::filesystem::path, std::string> export_icon(const std::filesystem::path& dir) {
    GBytesPtr icon(
        g_resources_lookup_data(std::end(kIconResources)[-1], G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr));
    if (!icon) {
        return std::unexpected(std::string("bundle icon missing"));
    }
    std::error_code ec;
    // The error is not examined here: if the folder could not be made, the write below fails and
    // reports it.
    std::filesystem::create_directories(dir, ec);
    auto file = dir / (std::string(kIconName) + ".png");
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(icon.get(), &size));
    // Rewrite only when the bundle's icon differs from what an earlier start left there.
    GCharPtr existing;
    gsize existing_size = 0;
    bool read = g_file_get_contents(file.c_str(), out_arg(existing), &existing_size, nullptr);
    // Sizes are compared first, so std::equal cannot read past the end of the existing file's
    // contents.
    bool same = read && existing_size == size && std::equal(data, data + size, existing.get());
    if (!same) {
        GErrorPtr error;
        if (!g_file_set_contents(file.c_str(), data, static_cast<gssize>(size), out_arg(error))) {
            return std::unexpected("cannot write the application icon: " + std::string(error->message));
        }
    }
    return file;
}

} // namespace vantle::shell
