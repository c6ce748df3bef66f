#pragma once
// The choices of the naming settings. They are compared as enumerations everywhere and become
// text only where text is stored or shown: the "projects" table, the page's selects, vesk-cli's
// options and the rollback file's "operation". The texts are those stored by every earlier
// version, so old databases and journals read back unchanged.
#include <optional>
#include <string_view>

#include "core/result.h"

namespace vesk {

// How a new name is built: from the package name, or from the variables pattern.
enum class NamingMode { PackageName, Variables };

// Which part of a package name holding '/' is used: both sides joined, the first or the last.
enum class SlashMode { Combine, Left, Right };

// What a run does to each file when it goes to a destination (renaming in place is a move).
enum class Operation { Copy, Move };

// "package_name", "variables"
std::string_view to_text(NamingMode mode);
// "combine", "left", "right"
std::string_view to_text(SlashMode mode);
// "copy", "move"
std::string_view to_text(Operation operation);

// The exact, case-sensitive texts above. Anything else is an InvalidSetting error:
// "Invalid naming mode: <text>" and "Invalid slash_mode: <text> (expected combine, left, or right)".
Result<NamingMode> naming_mode_from_text(std::string_view text);
Result<SlashMode> slash_mode_from_text(std::string_view text);
// "copy" or "move"; anything else is nothing (each caller says in its own words what it expects).
std::optional<Operation> operation_from_text(std::string_view text);

}  // namespace vesk
