// The web process side of the page's calls. A reply crosses from the program as bytes and reaches the
// page as a Uint8Array that bridge.js decodes: handing a long reply over as a script message's value
// costs a JavaScript string in the program and its serialisation, several times the command itself.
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

// A Uint8Array of the page's own engine: an array buffer over memory of ours is refused in the web
// process, so the bytes are copied into one the engine made.
GObjectPtr<JSCValue> new_byte_array(JSCContext* context, gsize size, void** data) {
    GObjectPtr<JSCValue> array(jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size));
    gsize length = 0;
    *data = jsc_value_typed_array_get_data(array.get(), &length);
    return array;
}

// A long reply: read from the memory file the program passed with the message.
GObjectPtr<JSCValue> bytes_from_file(JSCContext* context, GUnixFDList* files, std::string& error) {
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
    auto size = static_cast<gsize>(status.st_size);
    void* data = nullptr;
    GObjectPtr<JSCValue> array = new_byte_array(context, size, &data);
    for (gsize done = 0; done < size;) {
        ssize_t got = pread(fd, static_cast<char*>(data) + done, size - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            error = got < 0 ? std::strerror(errno) : "the reply file ended early";
            close(fd);
            return nullptr;
        }
        done += static_cast<gsize>(got);
    }
    close(fd);
    return array;
}

// A short reply: the byte array inside the message.
GObjectPtr<JSCValue> bytes_from_message(JSCContext* context, GVariant* parameters) {
    gsize size = 0;
    const void* source = g_variant_get_fixed_array(parameters, &size, 1);
    void* data = nullptr;
    GObjectPtr<JSCValue> array = new_byte_array(context, size, &data);
    if (size > 0) {
        std::memcpy(data, source, size);
    }
    return array;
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
    GObjectPtr<JSCValue> bytes;
    std::string failure = "the host sent an answer of an unknown kind";
    if (std::strcmp(name, channel::kReply) == 0 && parameters != nullptr) {
        GUnixFDList* files = webkit_user_message_get_fd_list(reply.get());
        if (g_variant_is_of_type(parameters, G_VARIANT_TYPE_HANDLE) && files != nullptr &&
            g_unix_fd_list_get_length(files) == 1) {
            bytes = bytes_from_file(context, files, failure);
        } else if (g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) {
            bytes = bytes_from_message(context, parameters);
        }
    }
    if (bytes) {
        settle(call->resolve.get(), bytes.get());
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
