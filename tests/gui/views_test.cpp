// The root view, the header's buttons, the Sources column and the modal stacking order.
#include <gtest/gtest.h>

#include "gui/components/header.h"
#include "gui/components/modal_layer.h"
#include "gui/components/root.h"
#include "gui/components/sources.h"
#include "gui/page/app_page.h"
#include "gui/ui/render.h"
#include "tests/gui/fake_host.h"

namespace vesk {
namespace {

using components::DialogKind;
using components::DialogPresence;

// The state and folders are taken by value and moved into the job. With the default folder the
// job's title is CARD_01.
Job make_job(JobId id, JobState state, std::vector<std::filesystem::path> folders = {"/media/CARD_01"}) {
    Job job;
    job.id = id;
    job.state = std::move(state);
    job.folders = std::move(folders);
    return job;
}

std::string html_of(const ui::Node& n) { return ui::render_html(n); }

// Searches depth first and returns the first button with that exact title, or null when there is
// none. The pointer leads into the tree passed in, so the caller must keep that tree alive while
// using it.
const ui::Node* find_button(const ui::Node& n, std::string_view title) {
    if (n.tag() == "button" && n.attribute("title") && *n.attribute("title") == title) return &n;
    for (const ui::Node& c : n.children()) {
        if (const ui::Node* found = find_button(c, title)) return found;
    }
    return nullptr;
}

TEST(Header, WizardAndLearnFollowTheSelectedJob) {
    struct Case {
        const char* name;
        std::optional<JobState> state;  // absent: nothing selected
        bool has_analysis;
        NamingMode mode;
        bool wizard, learn;
    };
    // Both buttons need a selected job that is Ready and has an analysis, and the wizard also
    // needs the Variables mode. Each later row takes away one of these conditions from a job that
    // otherwise meets them, so a failing row points to the condition that was lost.
    const Case cases[] = {
        {"ready, package_name", JobState::Ready{}, true, NamingMode::PackageName, false, true},
        {"ready, variables", JobState::Ready{}, true, NamingMode::Variables, true, true},
        {"analyzing", JobState::Analyzing{1, 2}, true, NamingMode::Variables, false, false},
        {"processing", JobState::Processing{1, 2}, true, NamingMode::Variables, false, false},
        {"done", JobState::Done{}, true, NamingMode::Variables, false, false},
        {"ready without analysis", JobState::Ready{}, false, NamingMode::Variables, false, false},
        {"no selection", std::nullopt, true, NamingMode::Variables, false, false},
    };
    for (const Case& c : cases) {
        AppState s;
        s.settings.mode = c.mode;
        // Without a state the job is still added, as Ready, but never selected. In that row only
        // the missing selection can disable the buttons.
        Job job = make_job(0, c.state.value_or(JobState::Ready{}));
        if (c.has_analysis) job.analysis = Analysis{};
        s.jobs.push_back(job);
        if (c.state) s.selected = 0;
        EXPECT_EQ(components::wizard_enabled(s), c.wizard) << c.name;
        EXPECT_EQ(components::learn_enabled(s), c.learn) << c.name;
        // The tree is kept in a variable because find_button returns pointers into it; a temporary
        // would be gone before the attributes are read.
        ui::Node header = components::header_view(s);
        const ui::Node* wizard = find_button(header, "Naming convention wizard");
        const ui::Node* learn = find_button(header, "Learn audio channel labels");
        ASSERT_TRUE(wizard && learn);
        // A button is enabled when the disabled attribute is missing altogether; the attribute's
        // value is not looked at.
        EXPECT_EQ(wizard->attribute("disabled") == nullptr, c.wizard) << c.name;
        EXPECT_EQ(learn->attribute("disabled") == nullptr, c.learn) << c.name;
    }
    AppState gone;
    // A selection may hold an id that no job has. The lookup must then count as nothing selected.
    gone.selected = 7;  // names no job
    EXPECT_FALSE(components::learn_enabled(gone));
}

TEST(Header, BrandRowAndProjectButton) {
    AppState s;
    std::string html = html_of(components::header_view(s));
    EXPECT_NE(html.find("<img src=\"data:image/png;base64,iVBORw0KGgo"), std::string::npos);
    EXPECT_NE(html.find("alt=\"Vesk\""), std::string::npos);
    EXPECT_NE(html.find("<h1 class=\"brand-name\"><span class=\"brand-quorel\">Quorel</span><span class=\"brand-separator\">|</span>"
                        "<span class=\"brand-app\">Vesk</span></h1><span class=\"brand-separator\">|</span>"),
              std::string::npos);
    EXPECT_NE(html.find("class=\"project-display\" title=\"Switch project\""), std::string::npos);
    // No project is set in a fresh state, so the button reads Default, directly followed by the
    // caret icon.
    EXPECT_NE(html.find(">Default<span class=\"material-icons icon-13 project-caret\" aria-hidden=\"true\">expand_more</span>"),
              std::string::npos);
    // Project names are free text, so the angle brackets must reach the page as entities.
    s.current_project = "Show <A>";
    EXPECT_NE(html_of(components::header_view(s)).find(">Show &lt;A&gt;<span"), std::string::npos);
}

TEST(Sources, CardClassesSubLineChipAndRemoveButton) {
    Job ready = make_job(3, JobState::Ready{});
    ready.analysis = Analysis{};
    ready.analysis->files.resize(12);
    // The card is compared as a whole string, so attribute order and spacing count too, and a
    // change to the card's markup has to be repeated here. The file count comes from the analysis,
    // where resize(12) gives "12 files", and the title shows the last folder name while its
    // tooltip keeps the full path.
    std::string html = html_of(components::job_card(ready, true));
    // Two controls side by side in a plain block: the select button holding what the card says,
    // and the remove button naming the job it removes.
    EXPECT_EQ(html,
              "<div id=\"job-3\" class=\"job-card selectable ready selected\" data-reveal=\"\"><button id=\"job-3-select\" "
              "class=\"job-select\" data-on-click=\"select_job\" data-args=\"[3]\" aria-pressed=\"true\">"
              "<span class=\"job-title\" title=\"/media/CARD_01\">CARD_01</span><span class=\"job-sub\">12 files</span>"
              "<span class=\"chip ready\">Ready</span></button>"
              "<button class=\"job-remove\" title=\"Remove job CARD_01\" data-on-click=\"remove_job\" data-args=\"[3]\" "
              "aria-label=\"Remove job CARD_01\">✕</button></div>");

    // This job has no analysis, so it counts 0 files, and with two folders the line gains the
    // folder count. The class list ends right after "processing" because the card is not selected.
    // While a job is processing its card has no remove button.
    Job processing = make_job(4, JobState::Processing{3, 10}, {"/m/A", "/m/B"});
    std::string p = html_of(components::job_card(processing, false));
    EXPECT_NE(p.find("class=\"job-card selectable processing\""), std::string::npos);
    EXPECT_NE(p.find(">0 files · 2 folders<"), std::string::npos);
    EXPECT_NE(p.find("<span class=\"chip processing\">Processing 3/10</span>"), std::string::npos);
    EXPECT_EQ(p.find("job-remove"), std::string::npos);

    Job found = make_job(5, JobState::RollbackFound{});
    EXPECT_NE(html_of(components::job_card(found, false)).find("<span class=\"chip analyzing\">Rollback file found</span>"),
              std::string::npos);
}

TEST(Sources, DropZoneAndEmptyList) {
    AppState s;
    std::string html = html_of(components::sources_column(s));
    EXPECT_NE(html.find("<h2>Jobs</h2>"), std::string::npos);
    EXPECT_NE(html.find("<div class=\"dropzone\" data-dropzone=\"\" data-on-click=\"pick_folders\""), std::string::npos);
    EXPECT_NE(html.find("<div class=\"big\">Drop folders here</div>"), std::string::npos);
    EXPECT_NE(html.find("<div class=\"small\">or click to browse — e.g. Avid MediaFiles/MXF/1</div>"), std::string::npos);
    EXPECT_NE(html.find("<div class=\"analysis-empty\">No jobs yet.\nDrop a folder of MXF media to get started.</div>"),
              std::string::npos);
    // One job is enough to drop the empty text. Cards follow the order of the jobs vector, so job
    // 0 comes before job 1.
    s.jobs.push_back(make_job(0, JobState::Analyzing{}, {"/m/A"}));
    s.jobs.push_back(make_job(1, JobState::Analyzing{}, {"/m/B"}));
    html = html_of(components::sources_column(s));
    EXPECT_EQ(html.find("No jobs yet"), std::string::npos);
    EXPECT_LT(html.find("id=\"job-0\""), html.find("id=\"job-1\""));
}

TEST(Columns, AnalysisAndProcessedShowTheirEmptyStates) {
    AppState s;
    auto regions = components::render_regions(s);
    // The regions are addressed by position below, 2 for Analysis and 3 for Processed. Checking
    // the size first keeps those indexes in range, and a region added or moved means changing them
    // here.
    ASSERT_EQ(regions.size(), 6u);
    EXPECT_NE(regions[2].html.find("<h2>Analysis</h2>"), std::string::npos);
    EXPECT_NE(regions[2].html.find("Nothing to analyse yet.\nDrop a folder in the Jobs column — its package groups "
                                   "and proposed new names will appear here."),
              std::string::npos);
    EXPECT_NE(regions[3].html.find("<h2>Processed</h2>"), std::string::npos);
    EXPECT_NE(regions[3].html.find("<div class=\"processed-empty\">Nothing processed yet.\nAnalyse a job, then hit "
                                   "Process — progress and results land here.</div>"),
              std::string::npos);
    // The root is put together from the rendered regions. The modals must come after the end of
    // the main element, outside the columns, with the status bar behind them.
    std::string root = components::root_html(regions);
    EXPECT_LT(root.find("id=\"header\""), root.find("<main class=\"columns\">"));
    EXPECT_LT(root.find("id=\"sources\""), root.find("id=\"analysis\""));
    EXPECT_LT(root.find("id=\"analysis\""), root.find("id=\"processed\""));
    EXPECT_LT(root.find("</main>"), root.find("id=\"modals\""));
    EXPECT_LT(root.find("id=\"modals\""), root.find("class=\"status-bar\""));
}

TEST(ModalLayer, StackingOrderHoldsLowerDialogsBack) {
    struct Case {
        const char* name;
        DialogPresence open;
        std::vector<DialogKind> drawn;
    };
    // Slash or rollback holds back the wizard group and all that lies below it, yet the two are
    // drawn together. Inside the group of wizard, learn, variables help and setup nothing hides
    // anything. The wizard also holds back project and essence, while setup lets project through
    // and variables help lets essence through. Flags left out of a row keep their defaults.
    const Case cases[] = {
        {"none", {}, {}},
        {"slash hides wizard", {.slash = true, .wizard = true}, {DialogKind::Slash}},
        {"slash and rollback both drawn", {.slash = true, .rollback = true}, {DialogKind::Slash, DialogKind::Rollback}},
        {"third group in order",
         {.wizard = true, .learn = true, .variables_help = true, .setup = true},
         {DialogKind::Wizard, DialogKind::Learn, DialogKind::VariablesHelp, DialogKind::Setup}},
        {"project above essence", {.project = true, .essence = true}, {DialogKind::Project}},
        {"wizard holds project and essence", {.wizard = true, .project = true, .essence = true}, {DialogKind::Wizard}},
        {"setup does not hold project", {.setup = true, .project = true}, {DialogKind::Setup, DialogKind::Project}},
        {"variables help does not hold essence",
         {.variables_help = true, .essence = true},
         {DialogKind::VariablesHelp, DialogKind::Essence}},
        {"rollback holds everything below", {.rollback = true, .learn = true, .project = true, .essence = true},
         {DialogKind::Rollback}},
        {"essence alone", {.essence = true}, {DialogKind::Essence}},
        {"about above the dialog it was opened over", {.variables_help = true, .about = true},
         {DialogKind::VariablesHelp, DialogKind::About}},
        {"rollback question above the shortcuts", {.rollback_confirm = true, .shortcuts = true},
         {DialogKind::Shortcuts, DialogKind::RollbackConfirm}},
    };
    // Comparing the vectors checks the order as well as the choice of dialogs: a later entry lies
    // above an earlier one, as in the row where About comes after VariablesHelp.
    for (const Case& c : cases) EXPECT_EQ(components::visible_dialogs(c.open), c.drawn) << c.name;
}

TEST(Escaping, HostileFolderNamesAppearAsTextInTheWholePage) {
    test::FakeHost host;
    page::AppPage page(host, test::quiet_page());
    // The names go in through on_drop and are looked up in the finished document, so the whole way
    // from drop to page is covered. The second name has a backslash in its closing tag because a
    // slash would split the path, and the title would then be only the part after it.
    page.on_drop({"/media/\"><img src=x onerror=alert(1)>", "/media/<script>alert(1)<\\script>"});
    std::string doc = page.document_html({});
    EXPECT_EQ(doc.find("<img src=x"), std::string::npos);
    // The search includes the word after the tag, so a script element of the page itself would not
    // fail the check.
    EXPECT_EQ(doc.find("<script>alert"), std::string::npos);
    // The same name is written twice, in the tooltip as the full path and in the card's text as
    // the last component, and both places must be escaped.
    EXPECT_NE(doc.find("<span class=\"job-title\" title=\"/media/&quot;&gt;&lt;img src=x onerror=alert(1)&gt;\">"
                       "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;</span>"),
              std::string::npos);
    EXPECT_NE(doc.find("<span class=\"job-title\" title=\"/media/&lt;script&gt;alert(1)&lt;\\script&gt;\">"
                       "&lt;script&gt;alert(1)&lt;\\script&gt;</span>"),
              std::string::npos);
    // The remove button's name carries the title too, escaped as every attribute is.
    EXPECT_NE(doc.find("aria-label=\"Remove job &lt;script&gt;alert(1)&lt;\\script&gt;\""), std::string::npos);
}

}  // namespace
}  // namespace vesk
