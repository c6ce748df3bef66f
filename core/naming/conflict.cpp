/*
 * Turns one conflict into a single line of text that ends in the target path, picking the wording
 * by kind and filling it from the fields that kind uses.
 */
#include "core/naming/conflict.h"

#include "core/naming/unicode_text.h"
#include "core/utf8.h"

namespace vesk {

std::string Conflict::text() const {
    const std::string path = utf8_lossy(target.native());
    switch (kind) {
        case ConflictKind::NameTooLong:
            return "target name too long (" + std::to_string(length) + " bytes, at most " +
                   std::to_string(kNameMaxBytes) + "): " + path;
        case ConflictKind::PathTooLong:
            return "target path too long (" + std::to_string(length) + " bytes, at most " +
                   std::to_string(kPathMaxBytes) + "): " + path;
        case ConflictKind::TargetExists: return "target exists: " + path;
        case ConflictKind::DuplicateTarget: return "duplicate target: " + path;
        // Here detail is a reason in words and goes in as it stands; for CaseOnlyDuplicate it is a
        // path, so it passes through utf8_lossy like the target.
        case ConflictKind::RefusedName:
            return "target name not allowed on " + std::string(file_system.empty() ? "the destination" : file_system) + " (" +
                   detail + "): " + path;
        case ConflictKind::CaseOnlyDuplicate:
            return "target differs only in letter case from " + utf8_lossy(detail) + ", which " +
                   std::string(file_system.empty() ? "the destination" : file_system) + " does not tell apart: " + path;
    }
    // Reached only if kind holds none of the listed values.
    return path;
}

}  // namespace vesk
