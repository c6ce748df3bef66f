#pragma once
// Where the per-user project database lives.
#include <filesystem>
#include <optional>

namespace vesk {

// VESK_MEMORY_DB when set (taken as given, even when empty); otherwise
// $HOME/.config/Quorelworks/Vesk/vesk.db, or ./Quorelworks/Vesk/vesk.db without HOME.
std::filesystem::path database_path();

// Where earlier versions kept the database ($HOME/.config/vesk/vesk.db); nothing without HOME.
std::optional<std::filesystem::path> legacy_database_path();

}  // namespace vesk
