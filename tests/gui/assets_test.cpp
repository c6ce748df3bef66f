// The embedded assets: a well-formed icon, the two Outfit subsets and the icon font.
#include <gtest/gtest.h>

#include <cstdint>

#include "gui/assets/assets.h"
#include "gui/page/create_page.h"

namespace vesk {
namespace {

// Reads four bytes, highest first, so 00 00 01 00 gives 256. The caller must make sure that at + 3
// lies inside b.
std::uint32_t be32(std::string_view b, std::size_t at) {
    // Each char goes through uint8_t first: where char is signed, a byte from 0x80 up would
    // otherwise set all the higher bits.
    return (std::uint32_t(std::uint8_t(b[at])) << 24) | (std::uint32_t(std::uint8_t(b[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(b[at + 2])) << 8) | std::uint8_t(b[at + 3]);
}

std::uint32_t crc32_of(std::string_view data) {
    std::uint32_t crc = 0xffffffffu;
    for (char c : data) {
        crc ^= std::uint8_t(c);
        // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
        // polynomial is mixed in only when a one is shifted out.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

TEST(Assets, IconIsAWellFormedRgbaPng) {
    std::string_view png = page::app_icon_png();
    // The signature, an IHDR chunk (12 bytes of framing and 13 of data) and an empty IEND.
    ASSERT_GT(png.size(), 8u + 25 + 12);
    EXPECT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
    std::vector<std::string> chunks;
    std::size_t at = 8;
    while (at + 12 <= png.size()) {
        std::uint32_t length = be32(png, at);
        // Stops the test here, because the checksum read below would otherwise run past the end.
        ASSERT_LE(at + 12 + length, png.size());
        // A chunk's checksum covers its type and data but not its length field.
        std::string_view type_and_data = png.substr(at + 4, 4 + length);
        EXPECT_EQ(be32(png, at + 8 + length), crc32_of(type_and_data)) << type_and_data.substr(0, 4);
        chunks.emplace_back(type_and_data.substr(0, 4));
        if (chunks.back() == "IHDR") {
            EXPECT_EQ(be32(png, at + 8), 256u);   // width
            EXPECT_EQ(be32(png, at + 12), 256u);  // height
            EXPECT_EQ(png[at + 16], 8);           // bits per channel
            EXPECT_EQ(png[at + 17], 6);           // RGBA
        }
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front(), "IHDR");
    EXPECT_EQ(chunks.back(), "IEND");
    // The prefix takes 22 characters; the other 8 encode the first six signature bytes.
    EXPECT_EQ(assets::icon_data_url().substr(0, 30), "data:image/png;base64,iVBORw0K");
}

TEST(Assets, FontFacesEmbedBothOutfitSubsetsAndTheIconFont) {
    const std::string& css = assets::font_face_css();
    // Two Outfit rules of variable weight, then Material Icons; "d09GMg" is Base64 of "wOF2".
    std::size_t latin = css.find("font-family:'Outfit';font-style:normal;font-weight:100 900;font-display:swap;"
                                 "src:url(data:font/woff2;base64,d09GMg");
    ASSERT_NE(latin, std::string::npos);
    // Starting one past the first match makes this find the second Outfit rule.
    std::size_t ext = css.find("font-family:'Outfit'", latin + 1);
    ASSERT_NE(ext, std::string::npos);
    EXPECT_NE(css.find("unicode-range:U+0000-00FF,U+0131,"), std::string::npos);
    EXPECT_LT(css.find("unicode-range:U+0000-00FF"), ext);
    EXPECT_GT(css.find("unicode-range:U+0100-02BA,U+02BD-02C5"), ext);
    EXPECT_NE(css.find("font-family:'Material Icons';font-style:normal;font-weight:400;"), std::string::npos);
    EXPECT_EQ(assets::outfit_latin_woff2().substr(0, 4), "wOF2");
    EXPECT_EQ(assets::outfit_latin_ext_woff2().substr(0, 4), "wOF2");
    EXPECT_EQ(assets::material_icons_woff2().substr(0, 4), "wOF2");
}

}  // namespace
}  // namespace vesk
