// The desktop application: one GTK window whose content is the application page in a web view.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "gui/host/gtk/gtk_host.h"
#include "gui/host/gtk/main_window.h"
#include "gui/host/gtk/window_icon.h"
#include "gui/ui/host.h"

int main(int argc, char** argv) {
    (void)argv;
    if (argc > 1) {
        std::fputs("vesk: command-line arguments are not used; ignoring them\n", stderr);
    }
    // GTK's own options (--display and the like) are not offered either: nothing is parsed.
    gtk_init(nullptr, nullptr);

    std::string_view icon_bytes = vesk::ui::app_icon_png();
    GdkPixbuf* icon = vesk::gtk::decode_png(
        reinterpret_cast<const unsigned char*>(icon_bytes.data()), icon_bytes.size());
    if (!icon) {
        std::fputs("embedded vesk_icon.png must decode\n", stderr);
        return EXIT_FAILURE;
    }

    vesk::gtk::MainWindow main_window = vesk::gtk::create_main_window(icon);
    g_object_unref(icon);

    // Host and page live as long as the process: background threads may still post to the host
    // after the window has closed, so neither is ever destroyed.
    auto* host = new vesk::gtk::GtkHost(main_window.window, main_window.view);
    vesk::ui::Page* page = vesk::ui::create_page(*host).release();
    host->attach_page(*page);
    gtk_widget_show_all(GTK_WIDGET(main_window.window));

    gtk_main();

    // Closing the window ends the program; running threads are not waited for (whatever must
    // survive is on disk already).
    std::fflush(nullptr);
    std::_Exit(EXIT_SUCCESS);
}
