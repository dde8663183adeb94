#include "web_view.hpp"

#include "bridge_channel.hpp"
#include "bundle.hpp"
#include "glib_ptr.hpp"
#include "policy.hpp"
#include "scheme.hpp"
#include "vantle/core/version.hpp"

#include <gio/gunixfdlist.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace vantle::shell {

namespace {

constexpr const char* kChannel = "vantle";

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
    auto* handlers = static_cast<WebViewHandlers*>(data);
    if (!jsc_value_is_string(value)) {
        webkit_script_message_reply_return_error_message(
            reply, "invalid host call: expected {\"cmd\": string, \"args\": object}");
        return TRUE;
    }
    GCharPtr text(jsc_value_to_string(value));
    core::CommandReply answer = handlers->on_call(text.get(), bridge_channel::Route::ScriptMessage);
    if (answer) {
        // JSON text, parsed by the marker object: a reply is data, never code. From bytes with their
        // length: the C-string form converts every reply to UTF-16 first, which for a long list costs
        // more than the command itself.
        GBytesPtr bytes(g_bytes_new_static(answer->data(), answer->size()));
        GObjectPtr<JSCValue> result(
            jsc_value_new_string_from_bytes(jsc_value_get_context(value), bytes.get()));
        webkit_script_message_reply_return_value(reply, result.get());
    } else {
        webkit_script_message_reply_return_error_message(reply, answer.error().c_str());
    }
    return TRUE;
}

void reply_with_error(WebKitUserMessage* message, const std::string& text) {
    // A GVariant string must be UTF-8; a message that quotes odd input is mended rather than lost.
    GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    webkit_user_message_send_reply(
        message, webkit_user_message_new(bridge_channel::kError, g_variant_new_string(valid.get())));
}

// Replies this long travel in a memory file passed with the message: inside the message itself, 3.5 MB
// took about 15 ms longer between the processes. Shorter ones are cheaper inline.
constexpr std::size_t kFileReplySize = std::size_t{64} * 1024;

// A sealed memory file holding `text`, or -1 when one cannot be made.
int reply_file(const std::string& text) {
    int fd = memfd_create("vantle-reply", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        return -1;
    }
    for (std::size_t done = 0; done < text.size();) {
        ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<std::size_t>(wrote);
    }
    fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return fd;
}

void reply_with_text(WebKitUserMessage* message, std::string text) {
    if (text.size() >= kFileReplySize) {
        if (int fd = reply_file(text); fd >= 0) {
            GObjectPtr<GUnixFDList> files(g_unix_fd_list_new_from_array(&fd, 1));
            webkit_user_message_send_reply(
                message, webkit_user_message_new_with_fd_list(bridge_channel::kReply, g_variant_new_handle(0),
                                                              files.get()));
            return;
        }
        // Without a memory file the reply still goes, only slower.
    }
    // The reply's own buffer, handed over without a copy; the bytes free it.
    auto* owned = new std::string(std::move(text));
    GBytesPtr bytes(g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, owned));
    webkit_user_message_send_reply(
        message,
        webkit_user_message_new(bridge_channel::kReply,
                                g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, bytes.get(), TRUE)));
}

// A call through the web process extension: the reply goes back as bytes, which the extension parses
// in the page's engine, so this process makes no JavaScript value of it.
gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
    if (std::strcmp(webkit_user_message_get_name(message), bridge_channel::kCall) != 0) {
        return FALSE;
    }
    auto* handlers = static_cast<WebViewHandlers*>(data);
    GVariant* parameters = webkit_user_message_get_parameters(message);
    if (parameters == nullptr || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) {
        reply_with_error(message, "invalid host call: expected {\"cmd\": string, \"args\": object}");
        return TRUE;
    }
    gsize length = 0;
    const char* text = g_variant_get_string(parameters, &length);
    core::CommandReply answer =
        handlers->on_call(std::string_view(text, length), bridge_channel::Route::Extension);
    if (answer) {
        reply_with_text(message, std::move(*answer));
    } else {
        reply_with_error(message, answer.error());
    }
    return TRUE;
}

const char* request_uri(WebKitNavigationAction* action) {
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    return uri != nullptr ? uri : "";
}

// WebKitGTK allows every navigation unless told otherwise, so every case is decided here.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    auto* handlers = static_cast<WebViewHandlers*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    std::string uri = request_uri(action);
    NavigationVerdict verdict = classify_navigation(uri);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        // No second window ever; an external address goes to the system's default program.
        if (verdict == NavigationVerdict::OpenExternal) {
            handlers->open_external(uri);
        }
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (verdict == NavigationVerdict::Allow) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // A link the user clicked opens outside; a script's attempt to leave is simply refused.
    bool clicked =
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    if (verdict == NavigationVerdict::OpenExternal && clicked) {
        handlers->open_external(uri);
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void add_page_script(WebKitUserContentManager* manager, const std::string& source) {
    // Top frame of our own origin only, before any of the page's scripts.
    static const char* const allow[] = {"app://vantle/*", nullptr};
    GPtr<WebKitUserScript, webkit_user_script_unref> script(
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr));
    webkit_user_content_manager_add_script(manager, script.get());
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
    auto* view = static_cast<WebKitWebView*>(data);
    auto* handlers = static_cast<WebViewHandlers*>(g_object_get_data(G_OBJECT(view), "vantle-handlers"));
    handlers->on_automation_show();
    return view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    GPtr<WebKitApplicationInfo, webkit_application_info_unref> info(webkit_application_info_new());
    webkit_application_info_set_name(info.get(), "Vantle");
    webkit_application_info_set_version(info.get(), core::kVersionMajor, core::kVersionMinor,
                                        core::kVersionPatch);
    webkit_automation_session_set_application_info(session, info.get());
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), data);
}

} // namespace

WebKitWebView* create_web_view(const WebViewOptions& options, WebViewHandlers& handlers) {
    GObjectPtr<WebKitWebsiteDataManager> website_data(
        webkit_website_data_manager_new("base-data-directory", options.data_dir.c_str(),
                                        "base-cache-directory", options.cache_dir.c_str(), nullptr));
    // The view keeps its own references to the context, the content manager and the settings.
    GObjectPtr<WebKitWebContext> context(
        webkit_web_context_new_with_website_data_manager(website_data.get()));
    WebKitWebContext* context_raw = context.get();
    // Everything is local: no page cache or large memory caches are worth their memory.
    webkit_web_context_set_cache_model(context_raw, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    register_app_scheme(context_raw, *options.server);
    if (!options.extensions_dir.empty()) {
        webkit_web_context_set_web_extensions_directory(context_raw, options.extensions_dir.c_str());
    }

    GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
    webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), kChannel, nullptr);
    g_signal_connect(content.get(), "script-message-with-reply-received::vantle",
                     G_CALLBACK(on_script_message), &handlers);
    if (options.startup_marks) {
        add_page_script(
            content.get(),
            "window.webkit.messageHandlers.vantle.postMessage("
            "JSON.stringify({cmd: '__startup_mark', args: {name: 'first-page-script'}}));"
            // The interface's own marks ("vantle-view-painted" once the first view shows
            // its data, and the steps before it) print without their prefix, on arrival
            // and at the page's own time (from its navigation; the observer delivers late).
            "new PerformanceObserver((list) => {"
            "  for (const entry of list.getEntries())"
            "    if (entry.name.startsWith('vantle-'))"
            "      window.webkit.messageHandlers.vantle.postMessage(JSON.stringify("
            "        {cmd: '__startup_mark', args: {name: entry.name.slice(7), at: entry.startTime}}));"
            "}).observe({type: 'mark', buffered: true});");
    }
    // The marker object first: the notification and link scripts use it.
    for (const char* name : {"bridge.js", "notifications.js", "links.js"}) {
        add_page_script(content.get(), shell_script(name));
    }

    GObjectPtr<WebKitSettings> settings(webkit_settings_new());
    webkit_settings_set_enable_developer_extras(settings.get(), FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings.get(), FALSE);
    // The interface is a page of text and lists that paints fast enough on the processor. Compositing
    // with OpenGL costs the web process a GL context, its layers and compiled shaders: about 120 MB and,
    // on a first start, seconds of shader compiling under software GL.
    webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

    bool automation = options.automation == Automation::On;
    if (automation) {
        webkit_web_context_set_automation_allowed(context_raw, TRUE);
    }
    auto* view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context_raw, "user-content-manager", content.get(), "settings",
        settings.get(), "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
    g_object_set_data(G_OBJECT(view), "vantle-handlers", &handlers);
    if (automation) {
        g_signal_connect(context_raw, "automation-started", G_CALLBACK(on_automation_started), view);
    }

    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), &handlers);
    g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), &handlers);
    g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer data) {
                         static_cast<WebViewHandlers*>(data)->on_close();
                     }),
                     &handlers);
    // A crashed page comes back instead of leaving an empty window.
    g_signal_connect(view, "web-process-terminated",
                     G_CALLBACK(+[](WebKitWebView* self, WebKitWebProcessTerminationReason, gpointer) {
                         webkit_web_view_reload(self);
                     }),
                     nullptr);
    return view;
}

void emit_event(WebKitWebView* view, std::string_view event, std::string_view payload_json) {
    std::string name = nlohmann::json("vantle:" + std::string(event)).dump();
    std::string script =
        "window.dispatchEvent(new CustomEvent(" + name + ", {detail: " + std::string(payload_json) + "}));";
    webkit_web_view_evaluate_javascript(view, script.c_str(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

} // namespace vantle::shell
