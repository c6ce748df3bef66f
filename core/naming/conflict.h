#pragma once
// A problem the conflict check found with one plan item, as a value: callers that mark rows or
// count problems read its kind and item, never its text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/compact_path.h"

namespace vesk {

// The longest file name and path (bytes) the system calls take.
inline constexpr std::size_t kNameMaxBytes = 255;
inline constexpr std::size_t kPathMaxBytes = 4095;

enum class ConflictKind : std::uint8_t {
    // The target's file name is longer than kNameMaxBytes.
    NameTooLong,
    // The whole target path is longer than kPathMaxBytes.
    PathTooLong,
    // Something other than the file itself is at the target.
    TargetExists,
    // An earlier item of the plan has the same target.
    DuplicateTarget,
    // The target folder's file system does not allow the name (`detail`: why).
    RefusedName,
    // An earlier item's target differs only in letter case, which the target folder's file
    // system does not tell apart (`detail`: that target).
    CaseOnlyDuplicate,
};

struct Conflict {
    ConflictKind kind;
    std::size_t item;  // position of the item in the plan
    CompactPath target;
    std::size_t length = 0;  // bytes of the name or path, for the two length kinds
    std::string detail;       // the reason or the other target, for the destination's kinds
    std::string_view file_system;  // "exFAT", ... (DestinationRules), or empty, for the destination's kinds

    // "target name too long (N bytes, at most 255): <path>", "target path too long (N bytes,
    // at most 4095): <path>", "target exists: <path>", "duplicate target: <path>",
    // "target name not allowed on exFAT (ends in a dot): <path>", "target differs only in
    // letter case from <other>, which exFAT does not tell apart: <path>" (invalid UTF-8
    // replaced; "the destination" where the file system has no name).
    std::string text() const;

    bool operator==(const Conflict&) const = default;
};

}  // namespace vesk
