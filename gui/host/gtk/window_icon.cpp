#include "gui/host/gtk/window_icon.h"

namespace vesk::gtk {

GdkPixbuf* decode_png(const unsigned char* bytes, std::size_t size) {
    GError* error = nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", &error);
    if (!loader) {
        g_clear_error(&error);
        return nullptr;
    }
    bool ok = size > 0 && gdk_pixbuf_loader_write(loader, bytes, size, &error);
    // close() must run in every case: it reports a truncated image and frees the decoder.
    ok = gdk_pixbuf_loader_close(loader, ok ? &error : nullptr) && ok;
    g_clear_error(&error);
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf) g_object_ref(pixbuf);
    g_object_unref(loader);
    return pixbuf;
}

}  // namespace vesk::gtk
