#pragma once
// The window icon, decoded from PNG bytes compiled into the program.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>

namespace vesk::gtk {

// The decoded image (a new reference), or null when the bytes are not a PNG GdkPixbuf can read.
GdkPixbuf* decode_png(const unsigned char* bytes, std::size_t size);

}  // namespace vesk::gtk
