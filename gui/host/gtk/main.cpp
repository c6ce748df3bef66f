// The desktop application: one GTK window whose content is the application page in a web view.
// Folders given on the command line (or handed over by the file manager) become jobs; a second
// start hands its folders to the running instance.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>

#include "gui/host/gtk/desktop_application.h"
#include "gui/host/gtk/window_icon.h"
#include "gui/page/create_page.h"

int main(int argc, char** argv) {
    std::string_view icon_bytes = vesk::page::app_icon_png();
    GdkPixbuf* icon = vesk::gtk::decode_png(
        reinterpret_cast<const unsigned char*>(icon_bytes.data()), icon_bytes.size());
    if (!icon) {
        std::fputs("embedded vesk_icon.png must decode\n", stderr);
        return EXIT_FAILURE;
    }

    // Lives as long as the process, like the host and page it creates.
    auto* application = new vesk::gtk::DesktopApplication(icon);
    g_object_unref(icon);
    vesk::page::start_background_work();
    int status = application->run(argc, argv);
    vesk::page::finish_background_work();

    // Closing the window ends the program; running threads are not waited for (whatever must
    // survive is on disk already).
    std::fflush(nullptr);
    std::_Exit(status);
}
