// The web process side of the page's calls. A reply crosses from the program as bytes and is parsed here
// into a value of the page's engine: handing a long reply over as a script message's value costs a
// JavaScript string in the program and its serialisation, several times the command itself, and
// decoding the bytes into a string in the page first costs about as much as the parse.
#include "bridge_channel.hpp"
#include "glib_ptr.hpp"

#include <gio/gunixfdlist.h>
#include <webkit2/webkit-web-extension.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace {

using vantle::shell::GErrorPtr;
using vantle::shell::GObjectPtr;
using vantle::shell::out_arg;
namespace channel = vantle::shell::bridge_channel;

// The page a function belongs to, without keeping it alive.
struct PageRef {
    GWeakRef page;
};

void free_page_ref(gpointer data) {
    auto* ref = static_cast<PageRef*>(data);
    g_weak_ref_clear(&ref->page);
    delete ref;
}

// One call waiting for its answer: the settling functions of the page's promise.
struct PendingCall {
    GObjectPtr<JSCValue> resolve;
    GObjectPtr<JSCValue> reject;
};

void settle(JSCValue* function, JSCValue* argument) {
    GObjectPtr<JSCValue> result(jsc_value_function_call(function, JSC_TYPE_VALUE, argument, G_TYPE_NONE));
    jsc_context_clear_exception(jsc_value_get_context(function));
}

void reject_with(const PendingCall& call, const char* message) {
    GObjectPtr<JSCValue> text(jsc_value_new_string(jsc_value_get_context(call.reject.get()), message));
    settle(call.reject.get(), text.get());
}

// The reply's UTF-8 text parsed straight into a value of the page's engine. `text` is followed by a NUL,
// which the parser needs; the program's JSON never holds one, so a NUL inside is refused rather than
// taken as the end of the text.
GObjectPtr<JSCValue> parse_reply(JSCContext* context, const char* text, std::size_t size,
                                 std::string& error) {
    if (std::memchr(text, '\0', size) != nullptr) {
        error = "the reply holds a NUL byte";
        return nullptr;
    }
    // Whatever was left on the context before is not this parse's failure.
    jsc_context_clear_exception(context);
    GObjectPtr<JSCValue> value(jsc_value_new_from_json(context, text));
    if (JSCException* exception = jsc_context_get_exception(context)) {
        error = jsc_exception_get_message(exception);
        jsc_context_clear_exception(context);
        return nullptr;
    }
    if (!value) {
        error = "the reply is not JSON";
    }
    return value;
}

// A long reply: read from the memory file the program passed with the message.
GObjectPtr<JSCValue> parse_file(JSCContext* context, GUnixFDList* files, std::string& error) {
    GErrorPtr fd_error;
    int fd = g_unix_fd_list_get(files, 0, out_arg(fd_error));
    if (fd < 0) {
        error = fd_error ? fd_error->message : "no reply file";
        return nullptr;
    }
    struct stat status{};
    if (fstat(fd, &status) != 0) {
        error = std::strerror(errno);
        close(fd);
        return nullptr;
    }
    auto size = static_cast<std::size_t>(status.st_size);
    // Not zero-filled first: every byte is read over.
    auto text = std::make_unique_for_overwrite<char[]>(size + 1);
    for (std::size_t done = 0; done < size;) {
        ssize_t got = pread(fd, text.get() + done, size - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            error = got < 0 ? std::strerror(errno) : "the reply file ended early";
            close(fd);
            return nullptr;
        }
        done += static_cast<std::size_t>(got);
    }
    close(fd);
    text[size] = '\0';
    return parse_reply(context, text.get(), size, error);
}

// A short reply: the byte array inside the message.
GObjectPtr<JSCValue> parse_message(JSCContext* context, GVariant* parameters, std::string& error) {
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(parameters, &size, 1));
    std::string text(bytes, size);
    return parse_reply(context, text.c_str(), text.size(), error);
}

void on_reply(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
    GErrorPtr error;
    GObjectPtr<WebKitUserMessage> reply(
        webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(source), result, out_arg(error)));
    if (!reply) {
        reject_with(*call, error ? error->message : "the host did not answer");
        return;
    }
    const char* name = webkit_user_message_get_name(reply.get());
    GVariant* parameters = webkit_user_message_get_parameters(reply.get());
    JSCContext* context = jsc_value_get_context(call->resolve.get());
    if (std::strcmp(name, channel::kError) == 0 && parameters != nullptr &&
        g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) {
        reject_with(*call, g_variant_get_string(parameters, nullptr));
        return;
    }
    GObjectPtr<JSCValue> value;
    std::string failure = "the host sent an answer of an unknown kind";
    if (std::strcmp(name, channel::kReply) == 0 && parameters != nullptr) {
        GUnixFDList* files = webkit_user_message_get_fd_list(reply.get());
        if (g_variant_is_of_type(parameters, G_VARIANT_TYPE_HANDLE) && files != nullptr &&
            g_unix_fd_list_get_length(files) == 1) {
            value = parse_file(context, files, failure);
        } else if (g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) {
            value = parse_message(context, parameters, failure);
        }
    }
    if (value) {
        settle(call->resolve.get(), value.get());
    } else {
        reject_with(*call, ("could not read the host's reply: " + failure).c_str());
    }
}

// The page's function: (JSON text, resolve, reject). bridge.js wraps it in a promise.
void send_call(const char* body, JSCValue* resolve, JSCValue* reject, gpointer data) {
    if (!jsc_value_is_function(resolve) || !jsc_value_is_function(reject)) {
        return;
    }
    auto call = std::make_unique<PendingCall>();
    call->resolve.reset(JSC_VALUE(g_object_ref(resolve)));
    call->reject.reset(JSC_VALUE(g_object_ref(reject)));
    GObjectPtr<WebKitWebPage> page(WEBKIT_WEB_PAGE(g_weak_ref_get(&static_cast<PageRef*>(data)->page)));
    if (!page) {
        reject_with(*call, "the page is closing");
        return;
    }
    WebKitUserMessage* message = webkit_user_message_new(channel::kCall, g_variant_new_string(body));
    webkit_web_page_send_message_to_view(page.get(), message, nullptr, on_reply, call.release());
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame, gpointer) {
    // The same allow-list as the injected scripts: the top frame of our own origin only.
    const char* uri = webkit_frame_get_uri(frame);
    if (!webkit_frame_is_main_frame(frame) || uri == nullptr ||
        !g_str_has_prefix(uri, channel::kPagePrefix)) {
        return;
    }
    GObjectPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
    auto* ref = new PageRef;
    g_weak_ref_init(&ref->page, page);
    GObjectPtr<JSCValue> function(
        jsc_value_new_function(context.get(), channel::kGlobal, G_CALLBACK(send_call), ref, free_page_ref,
                               G_TYPE_NONE, 3, G_TYPE_STRING, JSC_TYPE_VALUE, JSC_TYPE_VALUE));
    GObjectPtr<JSCValue> global(jsc_context_get_global_object(context.get()));
    // Not enumerable and not writable; configurable so that bridge.js can remove it once taken.
    jsc_value_object_define_property_data(global.get(), channel::kGlobal, JSC_VALUE_PROPERTY_CONFIGURABLE,
                                          function.get());
}

} // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension*) {
    // The page's own world only: the function is for bridge.js, injected there.
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(on_window_object_cleared), nullptr);
}
