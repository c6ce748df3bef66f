/*
 * Checks that PNG bytes held in memory decode to an image of the right size, and that bytes which
 * are not a complete PNG give null.
 */
#include "gui/host/gtk/window_icon.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Encodes a 2 x 3 RGBA image with GdkPixbuf itself, so the test needs no PNG file.
std::string small_png() {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 2, 3);
    gdk_pixbuf_fill(pixbuf, 0x2f7e89ff);
    gchar* buffer = nullptr;
    gsize size = 0;
    EXPECT_TRUE(gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, "png", nullptr, nullptr));
    // PNG data contains zero bytes, so the length is passed along; a string built from the pointer
    // alone would end at the first one.
    std::string png(buffer, size);
    g_free(buffer);
    g_object_unref(pixbuf);
    return png;
}

GdkPixbuf* decode(const std::string& bytes) {
    return vesk::gtk::decode_png(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(WindowIcon, APngDecodesToItsPixels) {
    GdkPixbuf* icon = decode(small_png());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(icon), 2);
    EXPECT_EQ(gdk_pixbuf_get_height(icon), 3);
    g_object_unref(icon);
}

TEST(WindowIcon, BytesThatAreNoCompletePngDoNotDecode) {
    std::string png = small_png();
    // The last case overwrites the first 6 of the 8 signature bytes, so the length stays right and
    // just the signature is wrong.
    for (const std::string& bad : {std::string(), std::string("not a png"), png.substr(0, png.size() / 2),
                                   std::string("GIF89a") + png.substr(6)}) {
        EXPECT_EQ(decode(bad), nullptr) << bad.size() << " bytes";
    }
}

}  // namespace
