/*
 * Derives both locations from environment variables alone; nothing here checks or creates them on
 * disk.
 */
#include "core/memory/database_path.h"

#include <cstdlib>

namespace vesk {

std::filesystem::path database_path() {
    if (const char* override_path = std::getenv("VESK_MEMORY_DB")) return override_path;
    const char* home = std::getenv("HOME");
    // An empty HOME still counts as set: the base is then the relative ".config", not ".".
    const std::filesystem::path base = home ? std::filesystem::path(home) / ".config" : ".";
    return base / "Quorelworks" / "Vesk" / "vesk.db";
}

std::optional<std::filesystem::path> legacy_database_path() {
    const char* home = std::getenv("HOME");
    if (!home) return std::nullopt;
    return std::filesystem::path(home) / ".config" / "vesk" / "vesk.db";
}

}  // namespace vesk
