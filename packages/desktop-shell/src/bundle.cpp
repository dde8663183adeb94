#include "bundle.hpp"

#include <gio/gio.h>

#include <system_error>

namespace vantle::shell {

GBytes* lookup_interface_file(const std::string& path) {
    std::string resource = "/app/vantle/ui" + path;
    return g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
}

std::string shell_script(std::string_view name) {
    std::string resource = "/app/vantle/shell/resources/" + std::string(name);
    GBytes* bytes = g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (bytes == nullptr) {
        return {};
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text(data, size);
    g_bytes_unref(bytes);
    return text;
}

std::expected<std::filesystem::path, std::string> export_icon(const std::filesystem::path& dir) {
    GBytes* icon =
        g_resources_lookup_data(std::end(kIconResources)[-1], G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
    if (icon == nullptr) {
        return std::unexpected(std::string("bundle icon missing"));
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    auto file = dir / (std::string(kIconName) + ".png");
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(icon, &size));
    // Rewrite only when the bundle's icon differs from what an earlier start left there.
    gchar* existing = nullptr;
    gsize existing_size = 0;
    bool same = g_file_get_contents(file.c_str(), &existing, &existing_size, nullptr) &&
                existing_size == size && std::equal(data, data + size, existing);
    g_free(existing);
    std::string failure;
    if (!same) {
        GError* error = nullptr;
        if (!g_file_set_contents(file.c_str(), data, static_cast<gssize>(size), &error)) {
            failure = error->message;
            g_error_free(error);
        }
    }
    g_bytes_unref(icon);
    if (!failure.empty()) {
        return std::unexpected("cannot write the application icon: " + failure);
    }
    return file;
}

} // namespace vantle::shell
