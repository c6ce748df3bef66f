/*
 * Copies an analysis gap into its display record, reducing the list of missing entries to its
 * length.
 */
#include "gui/state/view_records.h"

namespace vesk {

EssenceGapView EssenceGapView::from(const EssenceGap& gap) {
    return {
        .package_name = gap.package_name,
        .resolution = std::string(gap.resolution.display()),
        .missing_count = gap.missing.size(),
        .expected = gap.expected,
    };
}

}  // namespace vesk
