#pragma once
// One planned rename: the analysed file and the full path it is to receive.
#include <filesystem>

#include "core/analysis/file_record.h"

namespace vesk {

struct PlanItem {
    FileRecord file;  // the group's own record, not a copy of the file
    std::filesystem::path target;

    bool operator==(const PlanItem&) const = default;
};

}  // namespace vesk
