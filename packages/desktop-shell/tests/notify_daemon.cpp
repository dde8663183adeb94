// A stand-in freedesktop notification service for the desktop tests. Owns org.freedesktop.Notifications
// on the session bus, prints "NOTIFYD-READY" once it does, one line
// "NOTIFY <summary>\t<body>\t<app>\t<id>\t<action keys, comma-separated>" per notification and
// "CLOSED <id>" when a program closes one, and stops after the given number of seconds. A test clicks a
// notification by calling app.vantle.TestNotifications.InvokeAction(id, key) on the same object: the
// service then sends ActionInvoked and NotificationClosed, as a real one does.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// GDBus checks incoming calls against this description and rejects unknown methods or wrong
// argument types before on_call runs, so the handler can unpack without checking. main registers
// both interfaces by index, so another interface here needs its loop extended.
constexpr const char* kXml = R"(<node><interface name="org.freedesktop.Notifications">
 <method name="Notify"><arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
  <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
  <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/></method>
 <method name="CloseNotification"><arg type="u" direction="in"/></method>
 <method name="GetCapabilities"><arg type="as" direction="out"/></method>
 <method name="GetServerInformation"><arg type="s" direction="out"/><arg type="s" direction="out"/>
  <arg type="s" direction="out"/><arg type="s" direction="out"/></method>
 <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
 <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
</interface>
<interface name="app.vantle.TestNotifications">
 <method name="InvokeAction"><arg type="u" direction="in"/><arg type="s" direction="in"/></method>
</interface></node>)";

// Raised before use, so the first notification gets id 1; the notification specification does not
// allow 0 as an id.
guint32 g_counter = 0;
GDBusNodeInfo* g_node = nullptr;

constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// NotificationClosed reasons.
constexpr guint32 kDismissed = 2;
constexpr guint32 kClosedByCall = 3;

// The null destination broadcasts the signal, so any program listening on the bus receives it.
void closed(GDBusConnection* connection, guint32 id, guint32 reason) {
    g_dbus_connection_emit_signal(connection, nullptr, kPath, kInterface, "NotificationClosed",
                                  g_variant_new("(uu)", id, reason), nullptr);
}

// Serves both interfaces and chooses by method name alone, which works because they share no name.
// Each branch must answer the invocation exactly once, since answering gives it up. Calls arrive
// on the main loop's thread, so g_counter needs no lock.
void on_call(GDBusConnection* connection, const gchar*, const gchar*, const gchar*, const gchar* method,
             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer) {
    if (g_strcmp0(method, "Notify") == 0) {
        const gchar* app = nullptr;
        const gchar* summary = nullptr;
        const gchar* body = nullptr;
        GVariantIter* actions = nullptr;
        // "&s" borrows the text from parameters instead of copying it, so these pointers need no
        // g_free and must not outlive parameters.
        g_variant_get_child(parameters, 0, "&s", &app);
        g_variant_get_child(parameters, 3, "&s", &summary);
        g_variant_get_child(parameters, 4, "&s", &body);
        g_variant_get_child(parameters, 5, "as", &actions);
        // Actions come as key, label pairs; the keys are what a click sends back.
        std::string keys;
        const gchar* item = nullptr;
        // The flag flips with each item, so keys are kept and labels skipped: "default", "Open",
        // "later", "Snooze" gives "default,later".
        for (bool key = true; g_variant_iter_next(actions, "&s", &item); key = !key) {
            if (key) {
                keys += (keys.empty() ? "" : ",") + std::string(item);
            }
        }
        g_variant_iter_free(actions);
        guint32 id = ++g_counter;
        std::printf("NOTIFY %s\t%s\t%s\t%u\t%s\n", summary, body, app, id, keys.c_str());
        // Output to a pipe is buffered in blocks, so without the flush a waiting test would not
        // see the line in time.
        std::fflush(stdout);
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    } else if (g_strcmp0(method, "CloseNotification") == 0) {
        guint32 id = 0;
        g_variant_get(parameters, "(u)", &id);
        std::printf("CLOSED %u\n", id);
        std::fflush(stdout);
        // The caller gets its answer first and the NotificationClosed signal afterwards.
        g_dbus_method_invocation_return_value(invocation, nullptr);
        closed(connection, id, kClosedByCall);
    } else if (g_strcmp0(method, "InvokeAction") == 0) {
        guint32 id = 0;
        const gchar* key = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &key);
        // Sent before NotificationClosed, because a program may forget the notification once it is
        // closed and would then miss the click. Both signals go out before the answer, so they are
        // already on their way when the test's call returns.
        g_dbus_connection_emit_signal(connection, nullptr, kPath, kInterface, "ActionInvoked",
                                      g_variant_new("(us)", id, key), nullptr);
        closed(connection, id, kDismissed);
        g_dbus_method_invocation_return_value(invocation, nullptr);
    } else if (g_strcmp0(method, "GetCapabilities") == 0) {
        // Programs may leave out buttons when "actions" is not listed. The null entry ends the
        // array for "^as".
        const gchar* caps[] = {"body", "actions", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", caps));
    } else if (g_strcmp0(method, "GetServerInformation") == 0) {
        g_dbus_method_invocation_return_value(
            invocation, g_variant_new("(ssss)", "vantle-test-notifyd", "vantle", "1", "1.2"));
    } else {
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }
}

// The property getter and setter stay null because the XML declares no properties.
const GDBusInterfaceVTable kVtable = {on_call, nullptr, nullptr, {nullptr}};

} // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    g_node = g_dbus_node_info_new_for_xml(kXml, nullptr);
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    // The first callback registers the objects once the bus is connected and before the name is
    // requested, so whoever sees the name finds the methods there. The second reports readiness
    // only when the name is owned. The third ends the program when there is no bus or the name is
    // lost or held by another service.
    g_bus_own_name(
        G_BUS_TYPE_SESSION, "org.freedesktop.Notifications", G_BUS_NAME_OWNER_FLAGS_NONE,
        +[](GDBusConnection* connection, const gchar*, gpointer) {
            for (int i = 0; i < 2; ++i) {
                g_dbus_connection_register_object(connection, kPath, g_node->interfaces[i], &kVtable, nullptr,
                                                  nullptr, nullptr);
            }
        },
        +[](GDBusConnection*, const gchar*, gpointer) {
            std::printf("NOTIFYD-READY\n");
            std::fflush(stdout);
        },
        +[](GDBusConnection*, const gchar*, gpointer data) {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
        },
        loop, nullptr);
    // Ends the run after the time limit, so the service does not linger when a test dies without
    // stopping it.
    g_timeout_add_seconds(
        static_cast<guint>(seconds),
        +[](gpointer data) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(data));
            return G_SOURCE_REMOVE;
        },
        loop);
    g_main_loop_run(loop);
    return 0;
}
