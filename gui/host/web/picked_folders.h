#pragma once
// The web host's stand-in for the desktop's folder chooser: the answer is given in advance.
#include <filesystem>
#include <string_view>
#include <vector>

namespace vesk::web {

// The folders of a VESK_WEBHOST_PICK value: paths separated by ':', empty pieces skipped; an
// empty value means the user cancelled. With multiple false only the first folder is chosen.
std::vector<std::filesystem::path> picked_folders(std::string_view value, bool multiple);

}  // namespace vesk::web
