/*
 * Creates the GTK window with its web view and keeps the window's minimum size within the
 * monitor's work area. create_main_window applies the designed sizes, then
 * fit_minimum_to_work_area asks work_area_of for the limits and lowers the minimum where the
 * screen is smaller. That step needs nothing but the window, so it can be repeated later on the
 * same one.
 */
#include "gui/host/gtk/main_window.h"

#include "gui/host/gtk/locked_web_view.h"
#include "gui/host/gtk/window_state.h"

namespace vesk::gtk {

GdkRectangle work_area_of(GtkWindow* window) {
    GdkRectangle area{0, 0, 0, 0};
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    if (!display) return area;
    GdkMonitor* monitor = nullptr;
    // A window that is not realized has no GdkWindow yet, so the choice falls to the primary
    // monitor, then to monitor 0 where the display names no primary. With no monitor the area
    // stays 0 by 0, which minimum_size_within takes as no limit.
    if (GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window)))
        monitor = gdk_display_get_monitor_at_window(display, surface);
    if (!monitor) monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
    if (monitor) gdk_monitor_get_workarea(monitor, &area);
    return area;
}

void fit_minimum_to_work_area(GtkWindow* window) {
    // Each side is cut on its own: on a 1024x768 work area the designed 1100x700 becomes 1024x700.
    WindowSize minimum = minimum_size_within({minimum_width, minimum_height}, work_area_of(window));
    // The content is the page, so the window's minimum is the page's minimum.
    GdkGeometry hints{};
    hints.min_width = minimum.width;
    hints.min_height = minimum.height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
}

MainWindow create_main_window(GtkApplication* application, GdkPixbuf* icon) {
    MainWindow main;
    main.window = GTK_WINDOW(gtk_application_window_new(application));
    gtk_window_set_title(main.window, window_title);
    gtk_window_set_default_size(main.window, initial_width, initial_height);
    fit_minimum_to_work_area(main.window);
    gtk_window_set_icon(main.window, icon);

    main.view = create_locked_web_view();
    // The page's own background, so the window does not flash white while the document loads.
    GdkRGBA background{0x1a / 255.0, 0x1a / 255.0, 0x1a / 255.0, 1.0};
    webkit_web_view_set_background_color(main.view, &background);
    gtk_container_add(GTK_CONTAINER(main.window), GTK_WIDGET(main.view));
    return main;
}

}  // namespace vesk::gtk
