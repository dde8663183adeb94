#include "scheme.hpp"

#include "bundle.hpp"
#include "glib_ptr.hpp"
#include "policy.hpp"

#include <libsoup/soup.h>

#include <optional>
#include <string>

namespace vantle::shell {

namespace {

void respond(WebKitURISchemeRequest* request, guint status, GBytes* body, std::string_view type,
             const std::string& csp) {
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(body));
    GObjectPtr<WebKitURISchemeResponse> response(
        webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(body))));
    webkit_uri_scheme_response_set_status(response.get(), status, nullptr);
    std::string content_type(type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The type goes into the headers as well: once headers are set, they are what the page sees, and
    // with nosniff a stylesheet or script without its type is refused.
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    soup_message_headers_append(headers, "Content-Security-Policy", csp.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // takes the headers
    webkit_uri_scheme_response_set_content_type(response.get(), content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// The bundle path for a request of our origin, or nullopt for another host or a path that leaves
// the bundle.
std::optional<std::string> bundle_path_of(const char* uri) {
    GUriPtr parsed(g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr));
    if (!parsed) {
        return std::nullopt;
    }
    const char* host = g_uri_get_host(parsed.get());
    if (host != nullptr && std::string_view(host) == "vantle") {
        return bundle_path_for(g_uri_get_path(parsed.get()));
    }
    return std::nullopt;
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
    auto& server = *static_cast<ServerAddress*>(data);
    auto path = bundle_path_of(webkit_uri_scheme_request_get_uri(request));
    GBytesPtr body = path ? lookup_interface_file(*path) : nullptr;
    if (!path || !body) {
        GBytesPtr empty(g_bytes_new_static("", 0));
        respond(request, 404, empty.get(), "text/plain", server.policy());
        return;
    }
    const auto type = mime_type_for(*path);
    // A document's policy is the one the page then runs under.
    respond(request, 200, body.get(), type, type == "text/html" ? server.policy_for_page() : server.policy());
}

} // namespace

void register_app_scheme(WebKitWebContext* context, ServerAddress& server) {
    std::string scheme(kAppScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, &server, nullptr);
    // Secure and CORS-enabled: a secure context (storage persists) where module scripts load. Never
    // "local": module scripts then fail their CORS check.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

} // namespace vantle::shell
