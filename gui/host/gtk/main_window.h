#pragma once
// The application's one window: title, sizes, icon, and the web view that fills it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace vesk::gtk {

struct MainWindow {
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
};

inline constexpr const char* window_title = "Quorel | Vesk";
inline constexpr int initial_width = 1440;
inline constexpr int initial_height = 900;
inline constexpr int minimum_width = 1100;
inline constexpr int minimum_height = 700;

// Builds the window around a locked web view; closing it quits the GTK main loop.
// Takes a reference to icon.
MainWindow create_main_window(GdkPixbuf* icon);

}  // namespace vesk::gtk
