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

// Builds the application's window around a locked web view, with its designed sizes (see
// fit_to_work_area for the screen's limits). Takes a reference to icon.
MainWindow create_main_window(GtkApplication* application, GdkPixbuf* icon);

// Limits the window to the work area of the monitor it is on (or the primary one before it is
// shown): the minimum never exceeds it. Called again when the window moves to another monitor.
void fit_minimum_to_work_area(GtkWindow* window);

// The work area of the monitor the window is on, or of the primary (first) monitor.
GdkRectangle work_area_of(GtkWindow* window);

}  // namespace vesk::gtk
