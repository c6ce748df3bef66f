#pragma once
// The page's embedded assets, compiled into the program; nothing is read from disk at start.
#include <string>
#include <string_view>

namespace vesk::assets {

// Raw bytes.
std::string_view icon_png();
std::string_view outfit_latin_woff2();
std::string_view outfit_latin_ext_woff2();
std::string_view material_icons_woff2();
std::string_view idiomorph_js();
std::string_view bridge_js();
std::string_view stylesheet_css();

// "data:image/png;base64,…" of icon_png(), built once.
const std::string& icon_data_url();
// The font-face rules (Outfit's two subsets, Material Icons) with their fonts as data URLs.
const std::string& font_face_css();

}  // namespace vesk::assets
