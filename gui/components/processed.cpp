#include "gui/components/processed.h"

namespace vesk::components {

using ui::el;

ui::Node processed_column(const AppState&) {
    return el("section")
        .id("processed")
        .cls("column processed-column")
        .add(el("div").cls("column-header").add(el("h2").text("Processed")))
        .add(el("div").cls("column-body").add(
            el("div").cls("processed-empty").text("Nothing processed yet.\nAnalyse a job, then hit Process — progress and results land here.")));
}

}  // namespace vesk::components
