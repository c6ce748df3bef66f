#pragma once
// File drops on the web view, taken at the GTK level. WebKit's DOM drop events carry no
// file-system paths, so drags offering text/uri-list are intercepted before WebKit sees them; the
// page is asked whether the pointer is over its drop zone (which also moves the zone's drag
// highlight), and only a drop over the zone is accepted. Other drags (text dragged inside the page)
// are left to WebKit.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace vesk::gtk {

class FileDrop {
public:
    using DropHandler = std::function<void(std::vector<std::filesystem::path>)>;

    // Connects to the view's drag signals; on_drop gets the dropped paths in drop order.
    FileDrop(WebKitWebView* view, DropHandler on_drop);
    ~FileDrop();
    FileDrop(const FileDrop&) = delete;
    FileDrop& operator=(const FileDrop&) = delete;

private:
    static gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                              guint time, gpointer self);
    static void on_leave(GtkWidget* widget, GdkDragContext* context, guint time, gpointer self);
    static gboolean on_drop_signal(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                   guint time, gpointer self);
    static void on_data_received(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                 GtkSelectionData* data, guint info, guint time, gpointer self);

    bool offers_files(GdkDragContext* context) const;
    void deliver(GdkDragContext* context, int x, int y, guint time,
                 std::vector<std::filesystem::path> paths);

    WebKitWebView* view_;
    DropHandler on_drop_;
    GtkTargetList* targets_;
    GdkAtom uri_list_;
    // The drag we are handling (a file drag), so leave and data events of other drags reach WebKit.
    GdkDragContext* current_ = nullptr;
    bool awaiting_data_ = false;
    int drop_x_ = 0;
    int drop_y_ = 0;
    std::vector<gulong> handlers_;
};

// Local paths of a text/uri-list selection, in order; URIs that name no file of this machine
// (web links, other hosts' files) are skipped.
std::vector<std::filesystem::path> paths_from_uris(char** uris);

}  // namespace vesk::gtk
