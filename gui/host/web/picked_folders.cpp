/*
 * Splits one colon-separated text into folder paths.
 */
#include "gui/host/web/picked_folders.h"

namespace vesk::web {

std::vector<std::filesystem::path> picked_folders(std::string_view value, bool multiple) {
    std::vector<std::filesystem::path> folders;
    while (!value.empty()) {
        std::size_t end = value.find(':');
        std::string_view piece = value.substr(0, end);
        if (!piece.empty()) folders.emplace_back(piece);
        // For "/a::/b" the pieces are "/a", "" and "/b"; the last finds no colon, so end is npos
        // here.
        if (end == std::string_view::npos) break;
        value.remove_prefix(end + 1);
    }
    if (!multiple && folders.size() > 1) folders.resize(1);
    return folders;
}

}  // namespace vesk::web
