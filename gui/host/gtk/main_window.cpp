#include "gui/host/gtk/main_window.h"

#include "gui/host/gtk/locked_web_view.h"

namespace vesk::gtk {

MainWindow create_main_window(GdkPixbuf* icon) {
    MainWindow main;
    main.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_window_set_title(main.window, window_title);
    gtk_window_set_default_size(main.window, initial_width, initial_height);
    // The content is the page, so the window's minimum is the page's minimum.
    GdkGeometry hints{};
    hints.min_width = minimum_width;
    hints.min_height = minimum_height;
    gtk_window_set_geometry_hints(main.window, nullptr, &hints, GDK_HINT_MIN_SIZE);
    gtk_window_set_icon(main.window, icon);
    g_signal_connect(main.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    main.view = create_locked_web_view();
    // The page's own background, so the window does not flash white while the document loads.
    GdkRGBA background{0x1a / 255.0, 0x1a / 255.0, 0x1a / 255.0, 1.0};
    webkit_web_view_set_background_color(main.view, &background);
    gtk_container_add(GTK_CONTAINER(main.window), GTK_WIDGET(main.view));
    return main;
}

}  // namespace vesk::gtk
