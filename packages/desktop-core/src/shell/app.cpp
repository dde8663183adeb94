/*
 * Runs the desktop shell: one process with a frameless GTK window around a web view, a tray icon
 * and a store. run() settles which process is the single instance, then drives Application through
 * listen(), build() and set_up() before entering the GTK main loop. build() makes the view, window
 * and host services and starts the page load; set_up() opens the store and adds shortcut and tray.
 * Calls from the page arrive in on_call(), which tries host commands first and passes the rest to
 * core::dispatch. Closing the window only hides it, and quit_app() ends the loop.
 */
#include "vantle/shell/app.hpp"
#include "vantle/shell/launcher.hpp"

#include "autostart.hpp"
#include "bridge_call.hpp"
#include "bundle.hpp"
#include "host_commands.hpp"
#include "notifier.hpp"
#include "policy.hpp"
#include "shortcut.hpp"
#include "single_instance.hpp"
#include "tray.hpp"
#include "web_view.hpp"

#include "vantle/core/commands.hpp"
#include "vantle/core/due_count.hpp"
#include "vantle/core/paths.hpp"
#include "vantle/core/store.hpp"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantle::shell {

namespace {

// The main window's configuration.
constexpr const char* kWindowLabel = "main";
constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr int kMinWidth = 720;
constexpr int kMinHeight = 520;
// Without a native frame the window's own edges resize it; this is how wide they are.
constexpr int kResizeBorder = 5;

struct Options {
    bool hidden = false;
    bool automation = false;
    std::vector<std::string> arguments;
};

// Flags are noted but not taken out, and unknown arguments are kept without complaint, so
// `arguments` holds the whole command line after the program name.
Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        options.hidden = options.hidden || argument == "--hidden";
        // WebKitWebDriver starts the program with this; nothing else turns automation on.
        options.automation = options.automation || argument == "--automation";
        options.arguments.push_back(std::move(argument));
    }
    return options;
}

// Start-up figures for benchmarks, on stderr, only when VANTLE_STARTUP_MARKS is set. Times count from
// VANTLE_T0_NS (CLOCK_MONOTONIC, set by the launcher just before exec) or from main.
class StartupMarks {
public:
    StartupMarks() {
        m_enabled = std::getenv("VANTLE_STARTUP_MARKS") != nullptr;
        const char* t0 = std::getenv("VANTLE_T0_NS");
        // The start is fixed once here and copied along with the object, so marks made in run()
        // and in Application count from the same moment.
        m_t0_ns = t0 != nullptr ? std::strtoll(t0, nullptr, 10) : now_ns();
    }
    bool enabled() const { return m_enabled; }
    void mark(const std::string& name) const {
        if (m_enabled) {
            // Nanoseconds become milliseconds: 1,500,000 ns after the start prints as 1.5.
            std::fprintf(stderr, "vantle-mark %s %.1f\n", name.c_str(),
                         static_cast<double>(now_ns() - m_t0_ns) / 1e6);
        }
    }
    static long long now_ns() {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    }

private:
    bool m_enabled = false;
    long long m_t0_ns = 0;
};

// The program an autostart entry starts: the `vantle` launcher that started us, else this program.
std::filesystem::path launcher_path() {
    std::filesystem::path path;
    // Only an absolute path is accepted, since an autostart entry runs from an unknown working
    // directory. A relative or empty value falls back to this program's own path, and to the bare
    // name `vantle` if that link can't be read.
    if (const char* launcher = std::getenv(kLauncherVariable); launcher != nullptr && launcher[0] == '/') {
        path = launcher;
    } else {
        gchar* self = g_file_read_link("/proc/self/exe", nullptr);
        path = self != nullptr ? self : "vantle";
        g_free(self);
    }
    // Not for the engine's helper processes.
    unsetenv(kLauncherVariable);
    return path;
}

std::expected<void, std::string> open_in_default_program(const std::string& uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
        // GLib sets the error whenever the launch returns false. The text is copied out before the
        // error that owns it is freed.
        std::string message = error->message;
        g_error_free(error);
        return std::unexpected(message);
    }
    return {};
}

// Which edge of a frameless window the pointer is on, if any.
std::optional<GdkWindowEdge> edge_at(GtkWindow* window, double x, double y) {
    // A maximized or fixed-size window has no edges to drag, so the pointer there belongs to the
    // page.
    if (gtk_window_is_maximized(window) || !gtk_window_get_resizable(window)) {
        return std::nullopt;
    }
    int width = 0;
    int height = 0;
    gtk_window_get_size(window, &width, &height);
    // At a width of 1200, x from 0 up to but not including 5 is the left edge and x from 1195 on
    // is the right one. The position is relative to the view, which fills the window and so shares
    // its origin.
    bool left = x < kResizeBorder;
    bool right = x >= width - kResizeBorder;
    bool top = y < kResizeBorder;
    bool bottom = y >= height - kResizeBorder;
    // Corners come before sides: a point at (2, 2) is both top and left, and testing the sides
    // first would never report a corner.
    if (top && left)
        return GDK_WINDOW_EDGE_NORTH_WEST;
    if (top && right)
        return GDK_WINDOW_EDGE_NORTH_EAST;
    if (bottom && left)
        return GDK_WINDOW_EDGE_SOUTH_WEST;
    if (bottom && right)
        return GDK_WINDOW_EDGE_SOUTH_EAST;
    if (top)
        return GDK_WINDOW_EDGE_NORTH;
    if (bottom)
        return GDK_WINDOW_EDGE_SOUTH;
    if (left)
        return GDK_WINDOW_EDGE_WEST;
    if (right)
        return GDK_WINDOW_EDGE_EAST;
    return std::nullopt;
}

// The names are the CSS cursor names that gdk_cursor_new_from_name() understands. The final return
// only serves a value outside the enum.
const char* cursor_for(GdkWindowEdge edge) {
    switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST:
        return "nw-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST:
        return "ne-resize";
    case GDK_WINDOW_EDGE_SOUTH_WEST:
        return "sw-resize";
    case GDK_WINDOW_EDGE_SOUTH_EAST:
        return "se-resize";
    case GDK_WINDOW_EDGE_NORTH:
        return "n-resize";
    case GDK_WINDOW_EDGE_SOUTH:
        return "s-resize";
    case GDK_WINDOW_EDGE_WEST:
        return "w-resize";
    case GDK_WINDOW_EDGE_EAST:
        return "e-resize";
    }
    return "default";
}

// Owns all that lives as long as the program. Its callbacks capture `this`, so the object must
// stay at one address while the loop runs; run() keeps it behind a unique_ptr for that time.
class Application final : public core::AppHost {
public:
    Application(Options options, core::Paths paths, StartupMarks marks)
        : m_options(std::move(options)), m_paths(std::move(paths)), m_marks(marks),
          m_autostart(g_get_user_config_dir(), launcher_path()), m_notifier({}) {}

    // AppHost
    // Leaves the loop once the current callback has answered (a tray host's D-Bus call, the page's call).
    void quit_app() override {
        g_idle_add(
            +[](gpointer) -> gboolean {
                gtk_main_quit();
                return G_SOURCE_REMOVE;
            },
            nullptr);
    }
    core::TrayIcon* tray_by_id(std::string_view id) override {
        // Null for any other id, and also for the right one until set_up() has made the tray.
        return id == core::kTrayId && m_tray ? m_tray.get() : nullptr;
    }

    std::expected<void, std::string> build();
    std::expected<void, std::string> set_up();
    void show_main_window(guint32 event_time = GDK_CURRENT_TIME);
    void quick_add(guint32 event_time = GDK_CURRENT_TIME);
    SingleInstance* instance() { return m_instance.get(); }
    // Lets run() move the instance in after construction; instance() is null until then.
    std::unique_ptr<SingleInstance>& instance_slot() { return m_instance; }

private:
    core::CommandReply on_call(std::string_view message);
    void create_window();

    Options m_options;
    core::Paths m_paths;
    StartupMarks m_marks;
    std::unique_ptr<SingleInstance> m_instance;
    Autostart m_autostart;
    Notifier m_notifier;
    // Null until create_window(); show_main_window() does nothing before that.
    GtkWidget* m_window = nullptr;
    WebKitWebView* m_view = nullptr;
    WebViewHandlers m_handlers;
    std::unique_ptr<core::Store> m_store;
    core::DueCountOverride m_due_override;
    std::unique_ptr<Tray> m_tray;
    // Registration is given this member's address, so it can't be a local of set_up().
    std::function<void(unsigned int)> m_on_shortcut;
    // Filled in build(), once the window it refers to exists and before the page is loaded;
    // on_call() dereferences it without a check.
    std::optional<HostServices> m_services;
    // Empty until set_up() has opened the store. on_call() answers an error for store commands
    // while it is.
    std::optional<core::CommandContext> m_context;
    bool m_first_call = true;
};

void Application::show_main_window(guint32 event_time) {
    if (m_window == nullptr) {
        return;
    }
    // The three calls cover different states: minimized, hidden, and visible but behind other
    // windows. The event time lets the window manager tell a user's request from a program
    // stealing focus.
    gtk_window_deiconify(GTK_WINDOW(m_window));
    gtk_widget_show(m_window);
    gtk_window_present_with_time(GTK_WINDOW(m_window), event_time);
}

void Application::quick_add(guint32 event_time) {
    // The window comes up first, then the page is told, so whatever the page opens is in view. The
    // shortcut passes its event time; the tray uses the default.
    show_main_window(event_time);
    emit_event(m_view, "quick-add", "null");
}

core::CommandReply Application::on_call(std::string_view message) {
    auto call = parse_bridge_call(message);
    if (!call) {
        return std::unexpected(call.error());
    }
    // With marks off, `__startup_mark` gets no special treatment and goes through the lookup below
    // like any other command.
    if (m_marks.enabled()) {
        if (call->command == "__startup_mark") {
            m_marks.mark("first-page-script");
            return std::string("null");
        }
        if (m_first_call) {
            m_marks.mark("first-call " + call->command);
            m_first_call = false;
        }
    }
    // Host commands don't touch the store, so they are tried before the check for it. An empty
    // result means the command isn't one of them and falls through to the core.
    if (auto answer = run_host_command(*m_services, *call)) {
        return *answer;
    }
    if (!m_context) {
        return std::unexpected(std::string("the store is not open"));
    }
    auto started = StartupMarks::now_ns();
    auto answer = core::dispatch(*m_context, call->command, call->args_json);
    if (m_marks.enabled()) {
        std::fprintf(stderr, "vantle-dispatch %s %.3f\n", call->command.c_str(),
                     static_cast<double>(StartupMarks::now_ns() - started) / 1e6);
    }
    return answer;
}

// Needs m_view, which build() creates first. The window is set up here but not shown; that is left
// to show_main_window().
void Application::create_window() {
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(m_window);
    gtk_window_set_title(window, core::kProductName);
    gtk_window_set_role(window, kWindowLabel);
    gtk_window_set_default_size(window, kWidth, kHeight);
    GdkGeometry geometry{};
    geometry.min_width = kMinWidth;
    geometry.min_height = kMinHeight;
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    // The interface draws its own title bar.
    gtk_window_set_decorated(window, FALSE);
    gtk_window_set_resizable(window, TRUE);

    GList* icons = nullptr;
    for (const char* resource : kIconResources) {
        // An icon that can't be loaded is left out rather than failing the start.
        if (GdkPixbuf* pixbuf = gdk_pixbuf_new_from_resource(resource, nullptr)) {
            icons = g_list_append(icons, pixbuf);
        }
    }
    gtk_window_set_icon_list(window, icons);
    // The window takes its own references to the pixbufs, so the list and ours are released here.
    g_list_free_full(icons, g_object_unref);

    // Closing hides: the program lives on in the tray.
    g_signal_connect(m_window, "delete-event",
                     G_CALLBACK(+[](GtkWidget* self, GdkEvent*, gpointer) -> gboolean {
                         gtk_widget_hide(self);
                         // TRUE stops GTK's default handler, which would destroy the window and
                         // leave m_window dangling.
                         return TRUE;
                     }),
                     nullptr);

    gtk_container_add(GTK_CONTAINER(m_window), GTK_WIDGET(m_view));
    gtk_widget_show(GTK_WIDGET(m_view));

    // Resizing from the edges of the frameless window: the view gets the pointer first.
    gtk_widget_add_events(GTK_WIDGET(m_view), GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
    g_signal_connect(m_view, "motion-notify-event",
                     G_CALLBACK(+[](GtkWidget* view, GdkEventMotion* event, gpointer data) -> gboolean {
                         auto edge = edge_at(GTK_WINDOW(data), event->x, event->y);
                         GdkWindow* target = gtk_widget_get_window(view);
                         if (edge) {
                             GdkCursor* cursor =
                                 gdk_cursor_new_from_name(gtk_widget_get_display(view), cursor_for(*edge));
                             // The GDK window keeps its own reference to the cursor, so ours is
                             // dropped right after. Returning TRUE keeps the motion from the page
                             // while the pointer is on an edge.
                             gdk_window_set_cursor(target, cursor);
                             if (cursor != nullptr) {
                                 g_object_unref(cursor);
                             }
                             return TRUE;
                         }
                         return FALSE;
                     }),
                     m_window);
    g_signal_connect(m_view, "button-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEventButton* event, gpointer data) -> gboolean {
                         auto* target = GTK_WINDOW(data);
                         // Only a plain primary press starts a resize. The extra event GTK sends
                         // for a double click has another type and passes on to the page.
                         if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) {
                             return FALSE;
                         }
                         auto edge = edge_at(target, event->x, event->y);
                         if (!edge) {
                             return FALSE;
                         }
                         // The window manager takes over the drag from here, which is why it needs
                         // root coordinates and the time of the press. The page never sees this
                         // press.
                         gtk_window_begin_resize_drag(target, *edge, static_cast<gint>(event->button),
                                                      static_cast<gint>(event->x_root),
                                                      static_cast<gint>(event->y_root), event->time);
                         return TRUE;
                     }),
                     m_window);
}

// The order matters: handlers are filled before the view is created with them, the view exists
// before the window that contains it, and the services are in place before the page load starts.
std::expected<void, std::string> Application::build() {
    register_bundle();
    auto icon = export_icon(m_paths.app_data_dir() / "icons");
    // A failed export is tolerated here and only leaves the notifier without this icon. set_up()
    // exports again for the tray and treats a failure as fatal.
    if (icon) {
        m_notifier.set_icon(*icon);
    }

    m_handlers.on_call = [this](std::string_view message) { return on_call(message); };
    // The page isn't waiting for an answer, so a failed launch is dropped. The same function given
    // to the host services does report its error.
    m_handlers.open_external = [](const std::string& uri) { (void)open_in_default_program(uri); };
    m_handlers.on_close = [this] {
        // Under automation the session closing the view ends the program; a page's window.close() only
        // hides the window, like every other close.
        if (m_options.automation) {
            quit_app();
        } else {
            gtk_widget_hide(m_window);
        }
    };
    m_handlers.on_automation_show = [this] { show_main_window(); };

    WebViewOptions view_options{
        .data_dir = m_paths.app_data_dir() / "webview" / "data",
        .cache_dir = m_paths.app_data_dir() / "webview" / "cache",
        .automation = m_options.automation ? Automation::On : Automation::Off,
        .startup_marks = m_marks.enabled(),
    };
    m_view = create_web_view(view_options, m_handlers);
    create_window();
    m_services.emplace(HostServices{GTK_WINDOW(m_window), m_autostart, m_notifier, open_in_default_program});
    // The page starts loading while the store opens: no call is served before the main loop runs.
    std::string start(kStartUri);
    webkit_web_view_load_uri(m_view, start.c_str());
    // Creates the window's native resources without putting it on screen, so a start with --hidden
    // still has a realized window.
    gtk_widget_realize(m_window);
    m_marks.mark("window-created");
    return {};
}

// Runs after build(), since the shortcut and tray actions use the window and view made there. An
// error returned here ends the program with exit code 1.
std::expected<void, std::string> Application::set_up() {
    auto store = core::open_store(m_paths);
    if (!store) {
        return std::unexpected(store.error().message());
    }
    m_store = std::move(*store);
    m_context.emplace(core::CommandContext{*m_store, m_due_override, m_paths, *this});

    m_on_shortcut = [this](unsigned int event_time) { quick_add(event_time); };
    // Not fatal: quick add stays reachable from the tray when the shortcut can't be registered.
    if (auto registered = register_quick_add_shortcut(&m_on_shortcut); !registered) {
        std::fprintf(stderr, "Vantle: could not register %s: %s\n", kQuickAddShortcut,
                     registered.error().c_str());
    }

    auto icon = export_icon(m_paths.app_data_dir() / "icons");
    if (!icon) {
        return std::unexpected(icon.error());
    }
    m_tray = std::make_unique<Tray>(*icon, Tray::Actions{
                                               .quick_add = [this] { quick_add(); },
                                               .my_day = [this] { show_main_window(); },
                                               .quit = [this] { quit_app(); },
                                           });
    // Comes after the tray is made, so that a lookup through tray_by_id() finds it.
    core::refresh_due_badge(*m_store, m_due_override, *this);

    // When started hidden, the window waits for the tray, the shortcut or a second start to show
    // it.
    if (!m_options.hidden) {
        show_main_window();
    }
    m_marks.mark("set-up-done");
    return {};
}

int fail(const std::string& error) {
    std::fprintf(stderr, "error while running Vantle: %s\n", error.c_str());
    return 1;
}

} // namespace

// Returns 0 after a normal quit or when another instance has taken over the request, and 1 on any
// start-up failure.
int run(int argc, char** argv) {
    StartupMarks marks;
    marks.mark("main");
    Options options = parse_options(argc, argv);
    g_set_prgname(core::kAppIdentifier);
    g_set_application_name(core::kProductName);

    auto paths = core::resolve_paths();
    if (!paths) {
        return fail(paths.error());
    }

    // Single instance first: a later start only knocks and leaves, with no display work at all. The
    // `vantle` launcher has usually done this already and hands the lock on.
    std::unique_ptr<SingleInstance> instance;
    auto socket_file = instance_socket_file(paths->app_data_dir());
    if (const char* fd = std::getenv(kInstanceLockFdVariable); fd != nullptr) {
        auto adopted = SingleInstance::adopt(std::atoi(fd), socket_file);
        // Cleared on success and failure alike, so processes started later don't inherit a
        // descriptor number that means nothing to them.
        unsetenv(kInstanceLockFdVariable);
        if (!adopted) {
            return fail(adopted.error());
        }
        instance = std::move(*adopted);
    } else {
        auto role = SingleInstance::claim(instance_lock_file(paths->app_data_dir()), socket_file,
                                          options.arguments, instance);
        if (!role) {
            return fail(role.error());
        }
        // Another process already holds the instance, so this one leaves before GTK is initialized
        // and works even without a display.
        if (*role == SingleInstance::Role::Forwarded) {
            marks.mark("forwarded");
            return 0;
        }
    }

    // Unlike gtk_init(), this returns on failure instead of ending the process, which leaves room
    // for our own message.
    if (!gtk_init_check(&argc, &argv)) {
        return fail("cannot open a display: set DISPLAY (X11) or WAYLAND_DISPLAY");
    }

    auto app = std::make_unique<Application>(options, *paths, marks);
    app->instance_slot() = std::move(instance);
    // Listening starts before the window is built; a request handled before then finds m_window
    // null and is ignored. The lambda refers to the local `app`, which lives until the main loop
    // has ended.
    if (auto listening = app->instance()->listen([&app] { app->show_main_window(); }); !listening) {
        return fail(listening.error());
    }
    if (auto built = app->build(); !built) {
        return fail(built.error());
    }
    if (auto ready = app->set_up(); !ready) {
        return fail(ready.error());
    }
    // Blocks until the idle callback queued by quit_app() calls gtk_main_quit().
    gtk_main();
    return 0;
}

} // namespace vantle::shell
