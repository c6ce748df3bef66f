#pragma once
// The settings in force in the window: the project's naming settings plus the destination,
// which is chosen in the Analysis column and never stored with the project. Copied by value:
// the Analysis column and every plan computation work on their own copy.
#include <filesystem>
#include <optional>

#include "core/project_database/project_settings.h"
#include "core/naming/naming_settings.h"

namespace vesk {

struct Settings : NamingSettings {
    std::optional<std::filesystem::path> destination;

    // Overwrites every remembered field with the stored one; `destination` keeps its value.
    void apply_memory(const ProjectSettings& stored) { static_cast<NamingSettings&>(*this) = stored; }
    // The remembered fields (all but `destination`), for saving with a project.
    const ProjectSettings& to_project_settings() const { return *this; }

    bool operator==(const Settings&) const = default;
};

}  // namespace vesk
