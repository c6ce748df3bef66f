#pragma once
// A per-package override of how a '/' in the package name is resolved, chosen in the slash
// dialog and applied when that package's names are planned.
#include <map>
#include <string>

#include "core/naming/naming_modes.h"

namespace vesk {

struct SlashChoice {
    SlashMode mode = SlashMode::Combine;
    std::string separator;  // put between the two sides when combining

    bool operator==(const SlashChoice&) const = default;
};

// Raw package name (before any '/' rule) -> its choice.
using SlashChoices = std::map<std::string, SlashChoice>;

}  // namespace vesk
