#pragma once
// The folders a command was given must exist and be folders: a job of a path that is neither
// would otherwise read as an empty job, and a script would take "nothing found" for success.
#include <filesystem>
#include <optional>
#include <vector>

#include "tools/vesk-cli/json_output.h"

namespace vesk::cli {

// {"format", "error", "path"} for the first folder that does not exist or is not a folder
// ("IO error: Not a directory (os error 20)"); nothing when all are folders.
std::optional<Json> unusable_folder(const std::vector<std::filesystem::path>& folders);

}  // namespace vesk::cli
