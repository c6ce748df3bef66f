#pragma once
// One planned rename: the analysed file and the full path it is to receive.
#include "core/analysis/file_record.h"
#include "core/compact_path.h"

namespace vesk {

struct PlanItem {
    FileRecord file;  // the group's own record, not a copy of the file
    CompactPath target;

    bool operator==(const PlanItem&) const = default;
};

}  // namespace vesk
