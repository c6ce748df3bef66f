/*
 * Groups the files first, because the search for missing essences works on those finished groups.
 */
#include "gui/state/grouped_analysis.h"

namespace vesk {

GroupedAnalysis group_analysis(const Analysis& analysis) {
    GroupedAnalysis grouped{group_files(analysis.files, kGroupingThresholdMbps), {}};
    grouped.gaps = missing_essences(grouped.groups, analysis.files);
    return grouped;
}

}  // namespace vesk
