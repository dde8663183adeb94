#include "scheme.hpp"

#include "bundle.hpp"
#include "policy.hpp"

#include <libsoup/soup.h>

#include <optional>
#include <string>

namespace vantle::shell {

namespace {

void respond(WebKitURISchemeRequest* request, guint status, GBytes* body, std::string_view type) {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    std::string content_type(type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The type goes into the headers as well: once headers are set, they are what the page sees, and
    // with nosniff a stylesheet or script without its type is refused.
    soup_message_headers_append(headers, "Content-Type", content_type.c_str());
    std::string csp(kContentSecurityPolicy);
    soup_message_headers_append(headers, "Content-Security-Policy", csp.c_str());
    soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
    webkit_uri_scheme_response_set_http_headers(response, headers); // takes the headers
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

// The bundle path for a request of our origin, or nullopt for another host or a path that leaves
// the bundle.
std::optional<std::string> bundle_path_of(const char* uri) {
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    if (parsed == nullptr) {
        return std::nullopt;
    }
    std::optional<std::string> path;
    const char* host = g_uri_get_host(parsed);
    if (host != nullptr && std::string_view(host) == "vantle") {
        path = bundle_path_for(g_uri_get_path(parsed));
    }
    g_uri_unref(parsed);
    return path;
}

void serve(WebKitURISchemeRequest* request, gpointer) {
    auto path = bundle_path_of(webkit_uri_scheme_request_get_uri(request));
    GBytes* body = path ? lookup_interface_file(*path) : nullptr;
    if (body == nullptr) {
        GBytes* empty = g_bytes_new_static("", 0);
        respond(request, 404, empty, "text/plain");
        g_bytes_unref(empty);
        return;
    }
    respond(request, 200, body, mime_type_for(*path));
    g_bytes_unref(body);
}

} // namespace

void register_app_scheme(WebKitWebContext* context) {
    std::string scheme(kAppScheme);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, nullptr, nullptr);
    // Secure and CORS-enabled: a secure context (storage persists) where module scripts load. Never
    // "local": module scripts then fail their CORS check.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

} // namespace vantle::shell
