#pragma once
// One analysed file: where it is, what its header says and which track it holds.
#include <optional>
#include <string>

#include "core/compact_path.h"

#include "core/mxf/mxf_metadata.h"
#include "core/mxf/track_info.h"

namespace vesk {

struct MxfFile {
    // Exactly as the directory walk produced it (may hold bytes that are not UTF-8).
    CompactPath path;
    MxfMetadata metadata;
    TrackInfo track;
    // Last component of path, guaranteed UTF-8.
    std::string file_name;
    // Why the file's end does not hold what its header promises (a copy that stopped half-way);
    // absent for a complete file. An incomplete file can still be renamed.
    std::optional<std::string> incomplete_reason;

    bool complete() const { return !incomplete_reason; }

    bool operator==(const MxfFile&) const = default;
};

}  // namespace vesk
