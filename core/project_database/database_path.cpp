/*
 * Works out from environment variables where the database belongs and where an older one may lie.
 * Both public functions share the folder layout and the XDG check, so they agree on the current
 * place. Paths are only composed here; nothing is looked up or created on disk.
 */
#include "core/project_database/database_path.h"

#include <cstdlib>

namespace vesk {
namespace {

std::filesystem::path in_config_folder(const std::filesystem::path& config) {
    return config / "Quorelworks" / "Vesk" / "vesk.db";
}

// The XDG base-directory rules: an empty or relative XDG_CONFIG_HOME is ignored.
const char* xdg_config_home() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // An empty value fails the second test, as its first character is the terminator.
    if (!xdg || *xdg != '/') return nullptr;
    return xdg;
}

}  // namespace

std::filesystem::path database_path() {
    if (const char* override_path = std::getenv("VESK_MEMORY_DB")) return override_path;
    if (const char* xdg = xdg_config_home()) return in_config_folder(xdg);
    const char* home = std::getenv("HOME");
    return in_config_folder(home ? std::filesystem::path(home) / ".config" : ".");
}

std::vector<std::filesystem::path> older_database_paths() {
    const char* home = std::getenv("HOME");
    if (!home) return {};
    const std::filesystem::path config = std::filesystem::path(home) / ".config";
    std::vector<std::filesystem::path> older;
    if (const char* xdg = xdg_config_home()) {
        const auto under_home = in_config_folder(config);
        // Compared in normal form, so that XDG_CONFIG_HOME=/home/u/./.config with HOME=/home/u
        // does not list the current place as an older one.
        if (in_config_folder(xdg).lexically_normal() != under_home.lexically_normal()) older.push_back(under_home);
    }
    older.push_back(config / "vesk" / "vesk.db");
    return older;
}

}  // namespace vesk
