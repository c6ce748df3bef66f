#pragma once
// One planned rename: the analysed file and the full path it is to receive.
#include <filesystem>

#include "core/mxf/mxf_file.h"

namespace vesk {

struct PlanItem {
    MxfFile file;
    std::filesystem::path target;

    bool operator==(const PlanItem&) const = default;
};

}  // namespace vesk
