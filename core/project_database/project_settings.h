#pragma once
// The settings remembered for one project: one row of the "projects" table. The columns hold the
// modes' texts (naming_modes.h); a text no version wrote reads as the default.
#include "core/naming/naming_settings.h"

namespace vesk {

using ProjectSettings = NamingSettings;

}  // namespace vesk
