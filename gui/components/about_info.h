#pragma once
// What the About window says: the program's version, its licence, and the work of others it
// carries. The credits follow the package's copyright file, so the window and the package say
// the same.
#include <span>
#include <string_view>

namespace vesk::components {

struct Credit {
    std::string_view name;     // "Outfit"
    std::string_view role;     // "the window's typeface"
    std::string_view licence;  // "SIL Open Font License 1.1"
};

std::string_view program_version();  // "0.1.0"
std::string_view licence_text();
std::span<const Credit> credits();

}  // namespace vesk::components
