#pragma once
// What a job is called for a person: the folder's name, except inside an Avid media tree, where
// every card holds the same "Avid MediaFiles/MXF/1" and only the volume above it tells cards
// apart ("CARD_A · MXF/1").
#include <filesystem>
#include <string>
#include <vector>

namespace vesk {

// The title of a job whose first folder is `folder`; "Job" when the path names no folder of its
// own ("/", ".", "media/.."). Invalid UTF-8 is replaced, so the text can always be shown.
std::string job_title(const std::filesystem::path& folder);

// The full paths behind a title, one a line, for the hover text and for confirmations.
std::string folder_paths_text(const std::vector<std::filesystem::path>& folders);

}  // namespace vesk
