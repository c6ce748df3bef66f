#include "gui/components/analysis.h"

namespace vesk::components {

using ui::el;

ui::Node analysis_column(const AppState&) {
    return el("section")
        .id("analysis")
        .cls("column analysis-column")
        .add(el("div").cls("column-header").add(el("h2").text("Analysis")))
        .add(el("div").cls("column-body").add(
            el("div").cls("analysis-empty").text("Nothing to analyse yet.\nDrop a folder in the Jobs column — its package groups and proposed new names will appear here.")));
}

}  // namespace vesk::components
