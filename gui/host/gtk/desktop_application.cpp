/*
 * Runs the GTK application: it owns the single main window, turns accelerators and opened paths
 * into page actions, and saves the window's size between runs. Startup registers the actions;
 * after that an activation or an open request creates the window on first use and brings it to the
 * front. Accelerators for the page go through a script that checks for a dialog before the message
 * is delivered, whereas opened folders go straight to the page as a drop. Size and maximised state
 * are tracked by window events in state_ and written on close, quit and shutdown.
 */
#include "gui/host/gtk/desktop_application.h"

#include <fmt/format.h>

#include "gui/host/gtk/gtk_host.h"
#include "gui/host/gtk/opened_paths.h"
#include "gui/host/gtk/page_script.h"
#include "gui/host/gtk/test_report.h"
#include "gui/page/create_page.h"

namespace vesk::gtk {

namespace {

// A shortcut acts only where the window shows no dialog: behind a dialog the page's controls
// are out of reach, so their keys are too.
constexpr const char* no_dialog = "!document.querySelector('.modal-overlay')";

struct Shortcut {
    const char* action;
    // GTK reads the accelerators up to a null pointer, so at most two of the three slots can hold
    // a key.
    const char* accels[3];
};

// The names here must match the actions added in add_shortcuts, where "app." is put in front:
// "quit" becomes "app.quit".
constexpr Shortcut shortcuts[] = {
    {"add-folders", {"<Primary>o", nullptr, nullptr}},
    {"quit", {"<Primary>q", nullptr, nullptr}},
    {"process", {"<Primary>Return", "<Primary>KP_Enter", nullptr}},
    {"help", {"F1", nullptr, nullptr}},
};

std::string click_message(const char* action) {
    // Doubled braces are fmt's escape for single ones, so "process" gives
    // {"event":"click","action":"process","args":[]}, the form of a click with no arguments. The
    // name is inserted as it is and must need no JSON escaping.
    return fmt::format(R"({{"event":"click","action":"{}","args":[]}})", action);
}

void activate_action(GSimpleAction* action, GVariant*, gpointer data) {
    auto* self = static_cast<std::function<void()>*>(data);
    (void)action;
    (*self)();
}

}  // namespace

// G_APPLICATION_HANDLES_OPEN makes file arguments arrive through "open"; a start without arguments
// arrives through "activate". Both handlers must therefore be able to create the window.
DesktopApplication::DesktopApplication(GdkPixbuf* icon)
    : application_(gtk_application_new(application_id, G_APPLICATION_HANDLES_OPEN)),
      icon_(GDK_PIXBUF(g_object_ref(icon))) {
    g_signal_connect(application_, "startup", G_CALLBACK(on_startup), this);
    g_signal_connect(application_, "activate", G_CALLBACK(on_activate), this);
    g_signal_connect(application_, "open", G_CALLBACK(on_open), this);
    g_signal_connect(application_, "shutdown", G_CALLBACK(on_shutdown), this);
}

DesktopApplication::~DesktopApplication() {
    g_object_unref(icon_);
    g_object_unref(application_);
}

int DesktopApplication::run(int argc, char** argv) {
    return g_application_run(G_APPLICATION(application_), argc, argv);
}

void DesktopApplication::on_startup(GApplication*, gpointer data) {
    auto* self = static_cast<DesktopApplication*>(data);
    // The page is dark; native parts (the folder chooser, the select's option list, scrollbars)
    // follow when the theme offers a dark variant.
    g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
    self->add_shortcuts();
}

void DesktopApplication::add_shortcuts() {
    // The handlers live as long as the application (the process).
    auto add = [this](const char* name, std::function<void()> fn) {
        // The action map takes its own reference, so the local one is dropped after adding. The
        // handler is a heap copy owned by the signal connection, which deletes it when the closure
        // is released.
        GSimpleAction* action = g_simple_action_new(name, nullptr);
        g_signal_connect_data(action, "activate", G_CALLBACK(activate_action),
                              new std::function<void()>(std::move(fn)),
                              [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
                              GConnectFlags(0));
        g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(action));
        g_object_unref(action);
    };
    add("add-folders", [this] { page_action_when(nullptr, "pick_folders"); });
    // Process also needs its button present and enabled in the page, so the key cannot start what
    // the button would refuse. The double negation turns the found element into a plain boolean.
    add("process", [this] {
        page_action_when("!!document.querySelector('#process:not([disabled])')", "process");
    });
    add("help", [this] { page_action_when(nullptr, "open_variables_help"); });
    // A desktop notification's default action: back to the window.
    add("activate", [this] {
        if (window_.window) gtk_window_present(window_.window);
    });
    add("quit", [this] {
        // The window goes with the process: destroying it first would leave the host and page
        // with a dead view for the rest of this turn of the loop.
        remember_window_state();
        g_application_quit(G_APPLICATION(application_));
    });
    for (const Shortcut& shortcut : shortcuts) {
        std::string detailed = fmt::format("app.{}", shortcut.action);
        gtk_application_set_accels_for_action(application_, detailed.c_str(), shortcut.accels);
    }
}

void DesktopApplication::page_action_when(const char* condition, const char* action) {
    if (!page_ || !window_.view) return;
    std::string script = condition ? fmt::format("{} && ({})", no_dialog, condition) : std::string(no_dialog);
    std::string message = click_message(action);
    // The answer comes through a callback, so the message is captured by value and does not depend
    // on this call's locals. The action is dropped if the script yields false.
    run_script_for_boolean(window_.view, script, [this, message](bool allowed) {
        if (allowed && page_) page_->on_message(message);
    });
}

void DesktopApplication::ensure_window() {
    if (window_.window) return;
    window_ = create_main_window(application_, icon_);
    GtkWindow* window = window_.window;

    // The move comes before the load so that a state file at the old path is found at the new one.
    move_window_state(old_window_state_path(), window_state_path());
    std::optional<WindowState> remembered = load_window_state(window_state_path());
    GdkRectangle area = work_area_of(window);
    WindowSize minimum = minimum_size_within({minimum_width, minimum_height}, area);
    WindowSize size = opening_size(remembered, {initial_width, initial_height}, minimum, area);
    gtk_window_set_default_size(window, size.width, size.height);
    // state_ is filled before the handlers are connected. A window that opens maximised thus keeps
    // its normal size on record, because on_configure does not update the size while it is
    // maximised.
    state_ = {size.width, size.height, remembered && remembered->maximized};
    if (state_.maximized) gtk_window_maximize(window);
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
    g_signal_connect(window, "window-state-event", G_CALLBACK(on_window_state), this);
    // Saves while the window still exists; returning FALSE then lets GTK go on and destroy it.
    g_signal_connect_swapped(window, "delete-event", G_CALLBACK(+[](DesktopApplication* self) {
                                 self->remember_window_state();
                                 return FALSE;
                             }),
                             this);

    // Host and page live as long as the process: background threads may still post to the host
    // after the window has closed, so neither is ever destroyed.
    host_ = new GtkHost(window, window_.view);
    // The order is fixed by dependency: the host needs the window and view, the page needs the
    // host, and only then can the host be given its page.
    page_ = page::create_page(*host_).release();
    host_->attach_page(*page_);
    if (std::optional<std::filesystem::path> report = test_report_path())
        start_test_report(window, window_.view, *report);
    gtk_widget_show_all(GTK_WIDGET(window));
}

void DesktopApplication::on_activate(GApplication*, gpointer data) {
    auto* self = static_cast<DesktopApplication*>(data);
    self->ensure_window();
    gtk_window_present(self->window_.window);
}

void DesktopApplication::on_open(GApplication*, GFile** files, gint count, const gchar*, gpointer data) {
    auto* self = static_cast<DesktopApplication*>(data);
    std::vector<std::filesystem::path> paths;
    for (gint i = 0; i < count; ++i) {
        // The returned path is owned here and freed in every pass; g_free accepts null, so skipped
        // locations need no branch.
        gchar* path = g_file_get_path(files[i]);
        if (path) paths.emplace_back(path);  // a location with no local path (sftp://…) is skipped
        g_free(path);
    }
    // The window must come first, since open_folders drops its folders while there is no page.
    self->ensure_window();
    self->open_folders(std::move(paths));
    gtk_window_present(self->window_.window);
}

void DesktopApplication::open_folders(std::vector<std::filesystem::path> paths) {
    std::vector<std::filesystem::path> folders = folders_for_opened_paths(paths);
    if (!folders.empty() && page_) page_->on_drop(std::move(folders));
}

gboolean DesktopApplication::on_configure(GtkWidget* widget, GdkEvent*, gpointer data) {
    auto* self = static_cast<DesktopApplication*>(data);
    GtkWindow* window = GTK_WINDOW(widget);
    if (!gtk_window_is_maximized(window)) {
        gtk_window_get_size(window, &self->state_.width, &self->state_.height);
    }
    // Moved to another monitor: its work area sets the minimum now.
    GdkDisplay* display = gtk_widget_get_display(widget);
    GdkWindow* surface = gtk_widget_get_window(widget);
    GdkMonitor* monitor = surface ? gdk_display_get_monitor_at_window(display, surface) : nullptr;
    // Configure events also come for plain moves and resizes, so the minimum is refitted only when
    // the monitor differs from the last one seen. monitor_ starts null, so the first event with a
    // known monitor refits as well.
    if (monitor != self->monitor_) {
        self->monitor_ = monitor;
        fit_minimum_to_work_area(window);
    }
    return FALSE;
}

gboolean DesktopApplication::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
    auto* self = static_cast<DesktopApplication*>(data);
    // new_window_state is the full state after the change, so testing the bit covers both
    // maximising and restoring.
    self->state_.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    return FALSE;
}

void DesktopApplication::remember_window_state() {
    // Without a window state_ was never filled, and saving it would overwrite the remembered size
    // with defaults.
    if (!window_.window) return;
    save_window_state(window_state_path(), state_);
}

void DesktopApplication::on_shutdown(GApplication*, gpointer data) {
    static_cast<DesktopApplication*>(data)->remember_window_state();
}

}  // namespace vesk::gtk
