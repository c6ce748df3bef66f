#pragma once
// An analysis's groups and their missing essences: what the settings do not change, so the
// application groups each analysis once (on the analysis worker, before handing it over) and
// every view, dialog and check of the window reads that one grouping.
#include <cstdint>
#include <vector>

#include "core/analysis/analysis.h"
#include "core/analysis/file_group.h"

namespace vesk {

struct GroupedAnalysis {
    std::vector<FileGroup> groups;
    std::vector<EssenceGap> gaps;
};

GroupedAnalysis group_analysis(const Analysis& analysis);

}  // namespace vesk
