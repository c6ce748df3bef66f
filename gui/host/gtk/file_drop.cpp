#include "gui/host/gtk/file_drop.h"

#include <fmt/format.h>

#include "gui/host/gtk/page_script.h"

namespace vesk::gtk {

namespace {

// Asks the page whether (x, y) is over the drop zone; the call also switches the zone's highlight.
std::string drag_at_script(int x, int y) {
    return fmt::format("!!(window.vesk && window.vesk.dragAt && window.vesk.dragAt({}, {}) === true)",
                       x, y);
}

// The same question at drop time, leaving the highlight off whatever the answer.
std::string drop_at_script(int x, int y) {
    return fmt::format(
        "(() => {{ if (!(window.vesk && window.vesk.dragAt)) return false;"
        " const over = window.vesk.dragAt({}, {}) === true;"
        " if (window.vesk.dragLeave) window.vesk.dragLeave(); return over; }})()",
        x, y);
}

constexpr const char* drag_leave_script = "window.vesk && window.vesk.dragLeave && window.vesk.dragLeave()";

// A file drop adds references to folders; it never moves anything, so copy is the honest action.
GdkDragAction drop_action(GdkDragContext* context) {
    GdkDragAction offered = gdk_drag_context_get_actions(context);
    if (offered & GDK_ACTION_COPY) return GDK_ACTION_COPY;
    if (offered & GDK_ACTION_LINK) return GDK_ACTION_LINK;
    return gdk_drag_context_get_suggested_action(context);
}

bool is_this_machine(const char* host) {
    if (!host || !*host) return true;
    std::string_view name(host);
    return name == "localhost" || name == g_get_host_name();
}

}  // namespace

std::vector<std::filesystem::path> paths_from_uris(char** uris) {
    std::vector<std::filesystem::path> paths;
    if (!uris) return paths;
    for (char** uri = uris; *uri; ++uri) {
        gchar* host = nullptr;
        gchar* filename = g_filename_from_uri(*uri, &host, nullptr);
        // file://other-machine/x names a folder on another machine, not this machine's /x.
        if (filename && is_this_machine(host)) paths.emplace_back(filename);
        g_free(filename);  // null for a web link or anything else that is not a file URI
        g_free(host);
    }
    return paths;
}

FileDrop::FileDrop(WebKitWebView* view, DropHandler on_drop)
    : view_(view), on_drop_(std::move(on_drop)), targets_(gtk_target_list_new(nullptr, 0)),
      uri_list_(gdk_atom_intern_static_string("text/uri-list")) {
    gtk_target_list_add_uri_targets(targets_, 0);
    GtkWidget* widget = GTK_WIDGET(view_);
    // Connected handlers run before WebKit's own (class) handlers; returning TRUE from motion and
    // drop, and stopping the void signals, keeps a file drag away from WebKit entirely.
    handlers_.push_back(g_signal_connect(widget, "drag-motion", G_CALLBACK(on_motion), this));
    handlers_.push_back(g_signal_connect(widget, "drag-leave", G_CALLBACK(on_leave), this));
    handlers_.push_back(g_signal_connect(widget, "drag-drop", G_CALLBACK(on_drop_signal), this));
    handlers_.push_back(
        g_signal_connect(widget, "drag-data-received", G_CALLBACK(on_data_received), this));
}

FileDrop::~FileDrop() {
    for (gulong id : handlers_) g_signal_handler_disconnect(view_, id);
    gtk_target_list_unref(targets_);
}

bool FileDrop::offers_files(GdkDragContext* context) const {
    return gtk_drag_dest_find_target(GTK_WIDGET(view_), context, targets_) != GDK_NONE;
}

gboolean FileDrop::on_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                             gpointer data) {
    auto* self = static_cast<FileDrop*>(data);
    if (!self->offers_files(context)) {
        if (context == self->current_) self->current_ = nullptr;
        return FALSE;
    }
    self->current_ = context;
    // The answer comes back asynchronously; the drag source waits for our status reply.
    g_object_ref(context);
    run_script_for_boolean(self->view_, drag_at_script(x, y), [context, time](bool over) {
        gdk_drag_status(context, over ? drop_action(context) : static_cast<GdkDragAction>(0), time);
        g_object_unref(context);
    });
    return TRUE;
}

void FileDrop::on_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
    auto* self = static_cast<FileDrop*>(data);
    if (context != self->current_) return;
    // GTK sends leave before drop too; the drop asks for the position again.
    run_script(self->view_, drag_leave_script);
    g_signal_stop_emission_by_name(widget, "drag-leave");
}

gboolean FileDrop::on_drop_signal(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                  guint time, gpointer data) {
    auto* self = static_cast<FileDrop*>(data);
    if (!self->offers_files(context)) return FALSE;
    self->current_ = context;
    self->awaiting_data_ = true;
    self->drop_x_ = x;
    self->drop_y_ = y;
    gtk_drag_get_data(widget, context, self->uri_list_, time);
    return TRUE;
}

void FileDrop::on_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                                GtkSelectionData* selection, guint, guint time, gpointer data) {
    auto* self = static_cast<FileDrop*>(data);
    if (!self->awaiting_data_ || context != self->current_) return;
    g_signal_stop_emission_by_name(widget, "drag-data-received");
    self->awaiting_data_ = false;
    self->current_ = nullptr;
    gchar** uris = gtk_selection_data_get_uris(selection);
    std::vector<std::filesystem::path> paths = paths_from_uris(uris);
    g_strfreev(uris);
    self->deliver(context, self->drop_x_, self->drop_y_, time, std::move(paths));
}

void FileDrop::deliver(GdkDragContext* context, int x, int y, guint time,
                       std::vector<std::filesystem::path> paths) {
    if (paths.empty()) {
        gtk_drag_finish(context, FALSE, FALSE, time);
        return;
    }
    // The paths go to the page directly, byte for byte, rather than through the page's script:
    // a file name need not be valid UTF-8.
    g_object_ref(context);
    run_script_for_boolean(view_, drop_at_script(x, y),
                           [this, context, time, paths = std::move(paths)](bool over) mutable {
                               gtk_drag_finish(context, over, FALSE, time);
                               g_object_unref(context);
                               if (over) on_drop_(std::move(paths));
                           });
}

}  // namespace vesk::gtk
