#pragma once
// Where the per-user project database lives.
#include <filesystem>
#include <vector>

namespace vesk {

// VESK_MEMORY_DB when set (taken as given, even when empty); otherwise vesk.db in
// Quorelworks/Vesk under the configuration folder: $XDG_CONFIG_HOME when it is set to an
// absolute path, else $HOME/.config, else the working directory (./Quorelworks/Vesk/vesk.db).
std::filesystem::path database_path();

// Where earlier versions kept the database, most recent first, never the current place:
// $HOME/.config/Quorelworks/Vesk/vesk.db while XDG_CONFIG_HOME moves the database elsewhere,
// then $HOME/.config/vesk/vesk.db. Empty without HOME.
std::vector<std::filesystem::path> older_database_paths();

}  // namespace vesk
