#pragma once
// The desktop application: one GtkApplication instance per user session (application id
// com.quorelworks.Vesk). A second `vesk FOLDER` (the launcher's %F, a file manager's
// "Open With") hands its folders to the running instance over D-Bus and exits; the running
// instance adds them as jobs, in order, exactly like a drop. Its shortcuts are application
// accelerators, so they reach the application before the page sees the keys.
#include <gtk/gtk.h>

#include <filesystem>
#include <vector>

#include "gui/host/gtk/main_window.h"
#include "gui/host/gtk/window_state.h"
#include "gui/ui/host.h"

namespace vesk::gtk {

class GtkHost;

inline constexpr const char* application_id = "com.quorelworks.Vesk";

class DesktopApplication {
public:
    // Takes a reference to icon (the window icon, already decoded).
    explicit DesktopApplication(GdkPixbuf* icon);
    ~DesktopApplication();
    DesktopApplication(const DesktopApplication&) = delete;
    DesktopApplication& operator=(const DesktopApplication&) = delete;

    // g_application_run: returns when the primary instance's window has closed, or at once in a
    // second instance after handing over its arguments.
    int run(int argc, char** argv);

private:
    static void on_startup(GApplication*, gpointer self);
    static void on_activate(GApplication*, gpointer self);
    static void on_open(GApplication*, GFile** files, gint count, const gchar* hint, gpointer self);
    static void on_shutdown(GApplication*, gpointer self);
    static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);

    void add_shortcuts();
    void ensure_window();
    // Sends a page action when no dialog is open (and, if given, the page's condition holds).
    void page_action_when(const char* condition, const char* action);
    void open_folders(std::vector<std::filesystem::path> paths);
    void remember_window_state();

    GtkApplication* application_;
    GdkPixbuf* icon_;
    MainWindow window_{};
    GtkHost* host_ = nullptr;
    ui::Page* page_ = nullptr;
    // The size before maximising, so a maximised window reopens maximised over the right size.
    WindowState state_{};
    GdkMonitor* monitor_ = nullptr;
};

}  // namespace vesk::gtk
