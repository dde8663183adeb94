#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantle::shell {

// The page's own origin. localStorage and IndexedDB are keyed by it, so the host name must never change.
inline constexpr std::string_view kAppScheme = "app";
inline constexpr std::string_view kAppOrigin = "app://vantle";
inline constexpr std::string_view kStartUri = "app://vantle/index.html";

enum class NavigationVerdict {
    Allow,        // our own origin (or an empty document)
    OpenExternal, // web, mail or telephone address: hand it to the system's default program
    Refuse,       // anything else
};

// What to do with a request to show `uri` in the web view. External addresses are never shown in
// the view itself; the caller opens them outside only when the user asked for it (a link click).
NavigationVerdict classify_navigation(std::string_view uri);

// True for http, https, mailto and tel addresses: the schemes the system's default program may open.
bool is_external_address(std::string_view uri);

// The resource path inside the embedded bundle for the path part of an app:// request, or nullopt
// when the path tries to leave the bundle. "/" serves the interface's index page.
std::optional<std::string> bundle_path_for(std::string_view request_path);

// Content type by file extension; unknown types are served as opaque bytes.
std::string_view mime_type_for(std::string_view path);

} // namespace vantle::shell
