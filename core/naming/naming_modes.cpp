/*
 * Converts the naming enumerations to their stored texts and back. Each reader compares the input
 * with what to_text gives for each listed value, so writing and reading share one spelling. An
 * unknown text becomes an error for the two modes and nothing for the operation.
 */
#include "core/naming/naming_modes.h"

#include <string>

namespace vesk {

std::string_view to_text(NamingMode mode) {
    switch (mode) {
        case NamingMode::PackageName: return "package_name";
        case NamingMode::Variables: return "variables";
    }
    // Reached only by a value outside the enumeration, such as a cast integer.
    return {};
}

std::string_view to_text(SlashMode mode) {
    switch (mode) {
        case SlashMode::Combine: return "combine";
        case SlashMode::Left: return "left";
        case SlashMode::Right: return "right";
    }
    return {};
}

std::string_view to_text(Operation operation) {
    switch (operation) {
        case Operation::Copy: return "copy";
        case Operation::Move: return "move";
    }
    return {};
}

Result<NamingMode> naming_mode_from_text(std::string_view text) {
    // A new enumerator belongs in this list too; with to_text alone its text could be written but
    // not read back.
    for (NamingMode mode : {NamingMode::PackageName, NamingMode::Variables})
        if (text == to_text(mode)) return mode;
    return fail(Error::invalid_setting("Invalid naming mode: " + std::string(text)));
}

Result<SlashMode> slash_mode_from_text(std::string_view text) {
    for (SlashMode mode : {SlashMode::Combine, SlashMode::Left, SlashMode::Right})
        if (text == to_text(mode)) return mode;
    return fail(Error::invalid_setting("Invalid slash_mode: " + std::string(text) +
                                       " (expected combine, left, or right)"));
}

std::optional<Operation> operation_from_text(std::string_view text) {
    for (Operation operation : {Operation::Copy, Operation::Move})
        if (text == to_text(operation)) return operation;
    return std::nullopt;
}

}  // namespace vesk
