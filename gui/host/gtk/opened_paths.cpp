/*
 * Maps opened paths to folders: folder_for swaps an .mxf file for its parent, and
 * folders_for_opened_paths keeps the order while dropping consecutive repeats.
 */
#include "gui/host/gtk/opened_paths.h"

#include <algorithm>
#include <string>
#include <system_error>

namespace vesk::gtk {

namespace {

bool has_mxf_extension(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return extension == ".mxf";
}

std::filesystem::path folder_for(const std::filesystem::path& path) {
    std::error_code error;
    // A regular file (or a link to one) ending in .mxf; a folder named "x.mxf" stays a folder.
    if (has_mxf_extension(path) && std::filesystem::is_regular_file(path, error)) {
        std::filesystem::path parent = path.parent_path();
        // A bare "a.mxf" has an empty parent path; "." names the same folder explicitly.
        return parent.empty() ? std::filesystem::path(".") : parent;
    }
    return path;
}

}  // namespace

std::vector<std::filesystem::path> folders_for_opened_paths(const std::vector<std::filesystem::path>& paths) {
    std::vector<std::filesystem::path> folders;
    for (const auto& path : paths) {
        std::filesystem::path folder = folder_for(path);
        // Compares with the previous entry only: A, A, B, A gives A, B, A.
        if (!folders.empty() && folders.back() == folder) continue;
        folders.push_back(std::move(folder));
    }
    return folders;
}

}  // namespace vesk::gtk
