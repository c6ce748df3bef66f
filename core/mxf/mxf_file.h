#pragma once
// One analysed file: where it is, what its header says and which track it holds.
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

    bool operator==(const MxfFile&) const = default;
};

}  // namespace vesk
