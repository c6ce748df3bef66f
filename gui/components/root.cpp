/*
 * Renders the window as separate regions of HTML, each known by the id of its outer element, and
 * joins such regions into the whole page. The ids tie the two steps together: root_html looks its
 * parts up by id, so an id changed in a component has to be changed there too.
 */
#include "gui/components/root.h"

#include <fmt/format.h>

#include "gui/components/analysis.h"
#include "gui/components/header.h"
#include "gui/components/modal_layer.h"
#include "gui/components/processed.h"
#include "gui/components/sources.h"
#include "gui/ui/render.h"

namespace vesk::components {

ui::Node footer_view(const AppState& state) {
    std::size_t analyzing = 0;
    for (const Job& job : state.jobs) analyzing += job.state.is<JobState::Analyzing>() ? 1 : 0;
    // No jobs shows the tagline; three jobs with one analyzing show "3 job(s) · 1 analyzing", and
    // the second part goes when none is.
    std::string line = state.jobs.empty() ? std::string("Vesk — readable names for Avid OP-Atom media")
                       : analyzing ? fmt::format("{} job(s) · {} analyzing", state.jobs.size(), analyzing)
                                   : fmt::format("{} job(s)", state.jobs.size());
    return ui::el("footer").id("footer").cls("status-bar").text(std::move(line));
}

std::vector<ui::Region> render_regions(const AppState& state) { return render_regions(state, PageLocal{}); }

std::vector<ui::Region> render_regions(const AppState& state, const PageLocal& local) {
    auto region = [](ui::Node node) {
        // The id is read without a check, so every view passed here must set one on its outer
        // element.
        std::string id = *node.attribute("id");
        return ui::Region{std::move(id), ui::render_html(node)};
    };
    return {
        region(header_view(state)),  region(sources_column(state)), region(analysis_column(state, local.analysis_viewport())),
        region(processed_column(state, local.processed())), region(modal_layer(state)), region(footer_view(state)),
    };
}

std::string root_html(const std::vector<ui::Region>& regions) {
    auto html_of = [&](std::string_view id) -> std::string_view {
        for (const ui::Region& r : regions) {
            if (r.id == id) return r.html;
        }
        // An id without a region yields empty text, and the page is built without that part.
        return {};
    };
    std::string out = "<div id=\"mount\" class=\"app\">";
    out += html_of("header");
    // Only the three columns go inside main; the header, the modal layer and the footer are its
    // siblings.
    out += "<main class=\"columns\">";
    out += html_of("sources");
    out += html_of("analysis");
    out += html_of("processed");
    out += "</main>";
    out += html_of("modals");
    out += html_of("footer");
    out += "</div>";
    return out;
}

}  // namespace vesk::components
