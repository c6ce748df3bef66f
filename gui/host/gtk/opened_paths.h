#pragma once
// What the desktop hands the application to open (a file manager's "Open With", the launcher's
// %F, a second `vesk FOLDER`) turned into the folders that become jobs.
#include <filesystem>
#include <vector>

namespace vesk::gtk {

// The folders for the given paths, in the order given: an MXF file stands for the folder that
// holds it, anything else is taken as it is (a path that is missing or not a folder becomes a job
// that says so). A folder named twice in a row (several MXF files of one card) is taken once.
std::vector<std::filesystem::path> folders_for_opened_paths(const std::vector<std::filesystem::path>& paths);

}  // namespace vesk::gtk
