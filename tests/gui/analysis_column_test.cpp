// The Analysis column: its layout per settings, the Process-disabled reasons, the banners and
// group cards, the settings bar's actions with their save rule, the destination chooser and
// Process with its silent stops.
#include "gui/components/analysis.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/project_database/memory_store.h"
#include "gui/app/actions.h"
#include "gui/app/analysis_actions.h"
#include "gui/app/plan_memo.h"
#include "gui/app/preview.h"
#include "gui/app/jobs.h"
#include "gui/app/reducer.h"
#include "gui/page/app_page.h"
#include "gui/ui/render.h"
#include "tests/gui/fake_host.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// ---- element-tree helpers -----------------------------------------------------------------

bool has_class(const ui::Node& n, std::string_view cls) {
    // A node without a class attribute gives a null pointer here, not an empty string, so it has
    // to be tested before it is read.
    const std::string* c = n.attribute("class");
    if (!c) return false;
    std::string_view all = *c;
    // Compares whole class names, so "btn" is not found inside "destination-btn". For "danger btn"
    // the first round compares [0, 6) and moves pos to 7, the second compares [7, 10) and moves it
    // to 11, past the size of 10, which ends the loop.
    for (std::size_t pos = 0; pos <= all.size();) {
        std::size_t end = all.find(' ', pos);
        // The last name has no space after it. Left at npos, end + 1 would wrap round to 0 and the
        // search would start over without end.
        if (end == std::string_view::npos) end = all.size();
        if (all.substr(pos, end - pos) == cls) return true;
        pos = end + 1;
    }
    return false;
}

// Tests a node before its children, depth first, so the matches come in document order and the
// root itself can be one of them. The pointers lead into the tree: the rendered column must stay
// in a named variable for as long as they are used.
void collect(const ui::Node& n, const std::function<bool(const ui::Node&)>& pred, std::vector<const ui::Node*>& out) {
    if (pred(n)) out.push_back(&n);
    for (const ui::Node& c : n.children()) collect(c, pred, out);
}

std::vector<const ui::Node*> by_class(const ui::Node& root, std::string_view cls) {
    std::vector<const ui::Node*> out;
    collect(root, [&](const ui::Node& n) { return has_class(n, cls); }, out);
    return out;
}

// Gives the first match in document order, or null if no node has the id. Test the result first
// wherever the control may be absent; the layout tests dereference it directly because the
// settings they chose put the control there.
const ui::Node* by_id(const ui::Node& root, std::string_view id) {
    std::vector<const ui::Node*> out;
    collect(root, [&](const ui::Node& n) { return n.attribute("id") && *n.attribute("id") == id; }, out);
    return out.empty() ? nullptr : out.front();
}

// Joins the text nodes in document order and puts nothing between them, so a line break in an
// expected text has to be in the column's own text.
std::string text_of(const ui::Node& n) {
    if (n.is_text()) return n.text();
    std::string out;
    for (const ui::Node& c : n.children()) out += text_of(c);
    return out;
}

// The ids of the settings bar's controls, in document order.
std::vector<std::string> control_ids(const ui::Node& column) {
    std::vector<const ui::Node*> controls;
    // Only these three tags count, and only with an id. A control without one does not show up in
    // the expected lists below.
    collect(column, [](const ui::Node& n) {
        return (n.tag() == "input" || n.tag() == "select" || n.tag() == "button") && n.attribute("id");
    }, controls);
    std::vector<std::string> ids;
    for (const ui::Node* c : controls) ids.push_back(*c->attribute("id"));
    return ids;
}

// With one_group_view() this is the baseline for which Process is enabled: Ready, analysed and
// with one file read. The case tables start from it and then change what they want to test.
Job ready_job(JobId id = 0) {
    Job job;
    job.id = id;
    job.folders = {"/media/CARD_01"};
    job.state = JobState::Ready{};
    job.analysis = Analysis{};
    // One file read: the folder holds media (the plan view says what became of it).
    job.analysis->files.emplace_back().file_name = "A001C003_240314_R1AB.V01.DF338FB9.mxf";
    return job;
}

// Selection goes by job id, not by position in the list. The default id 0 is a real selection,
// because an empty optional is what means "none".
AppState with_job(Job job) {
    AppState s;
    s.selected = job.id;
    s.jobs.push_back(std::move(job));
    return s;
}

// A plan view written by hand, not computed from the job, so its file names need not match those
// in ready_job(). An item holds the track, the old name, the new name and whether it is in
// conflict.
PlanView one_group_view() {
    PlanView v;
    v.groups.push_back(GroupView{.package_name = "A001",
                                 .resolution = "HiRes",
                                 .resolution_class = "hires",
                                 .items = {{"V01", "a.mxf", "A001_Hi_V01.mxf", false}}});
    return v;
}

// ---- layout -------------------------------------------------------------------------------

TEST(AnalysisColumn, WithoutASelectedJobOnlyTheEmptyStateShows) {
    AppState none;
    AppState gone;
    gone.selected = 9;  // names no job
    // An id that no job has must look exactly like no selection: the empty text under the column's
    // header, with no settings bar and no action bar.
    for (const AppState* s : {&none, &gone}) {
        ui::Node column = components::analysis_column(*s, nullptr);
        auto empty = by_class(column, "analysis-empty");
        ASSERT_EQ(empty.size(), 1u);
        EXPECT_EQ(text_of(*empty[0]),
                  "Nothing to analyse yet.\nDrop a folder in the Jobs column — its package groups and proposed new "
                  "names will appear here.");
        EXPECT_TRUE(by_class(column, "settings-bar").empty());
        EXPECT_TRUE(by_class(column, "action-bar").empty());
        EXPECT_EQ(text_of(*by_class(column, "column-header")[0]), "Analysis");
    }
}

TEST(AnalysisColumn, TheSettingsBarShowsTheControlsOfTheModeInOrder) {
    struct Case {
        const char* name;
        std::function<void(Settings&)> set;
        std::vector<std::string> ids;
    };
    // Each case changes at most one setting, so the first list also pins the defaults: package
    // name mode, slashes combined, in place. The separator goes away when slashes are not
    // combined, both slash controls go in variables mode, and the operation and destination appear
    // only when the run is not in place.
    const Case cases[] = {
        {"package name, combine", [](Settings&) {},
         {"naming-mode", "res-marker", "slash-mode", "slash-separator", "use-audio-labels", "in-place", "process"}},
        {"package name, take left", [](Settings& s) { s.slash_mode = SlashMode::Left; },
         {"naming-mode", "res-marker", "slash-mode", "use-audio-labels", "in-place", "process"}},
        {"variables", [](Settings& s) { s.mode = NamingMode::Variables; },
         {"naming-mode", "pattern-input", "prefix-input", "res-marker", "use-audio-labels", "in-place", "process"}},
        {"not in place", [](Settings& s) { s.in_place = false; },
         {"naming-mode", "res-marker", "slash-mode", "slash-separator", "use-audio-labels", "in-place", "operation",
          "choose-destination", "process"}},
    };
    for (const Case& c : cases) {
        AppState s = with_job(ready_job());
        c.set(s.settings);
        PlanView view = one_group_view();
        ui::Node column = components::analysis_column(s, &view);
        // Comparing the whole list checks the order and also that no control of another mode is
        // left in the bar.
        EXPECT_EQ(control_ids(column), c.ids) << c.name;
    }

    AppState s = with_job(ready_job());
    s.settings.mode = NamingMode::Variables;
    s.settings.pattern = "{camera}_{track}";
    s.settings.prefix = "SHOW";
    s.settings.in_place = false;
    s.settings.operation = Operation::Move;
    // No plan view is passed: the settings bar is drawn from the settings alone and must be
    // complete before any plan exists.
    ui::Node column = components::analysis_column(s, nullptr);
    EXPECT_EQ(*by_id(column, "pattern-input")->attribute("value"), "{camera}_{track}");
    EXPECT_EQ(*by_id(column, "prefix-input")->attribute("value"), "SHOW");
    EXPECT_EQ(*by_id(column, "pattern-input")->attribute("data-on-input"), "set_pattern");
    std::vector<const ui::Node*> help;
    collect(column, [](const ui::Node& n) { return n.attribute("title") && *n.attribute("title") == "Variables help"; }, help);
    ASSERT_EQ(help.size(), 1u);
    EXPECT_EQ(text_of(*help[0]), "help");
    // The selected option follows the setting.
    std::vector<const ui::Node*> selected;
    collect(*by_id(column, "operation"), [](const ui::Node& n) { return n.attribute("selected") != nullptr; }, selected);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(text_of(*selected[0]), "Move");
    EXPECT_EQ(text_of(*by_id(column, "choose-destination")), "Choose destination…");
    // The destination is still unset here, which is also a state that disables Process, and the
    // button carries the danger class beside its ordinary one.
    EXPECT_TRUE(has_class(*by_id(column, "choose-destination"), "danger"));
    EXPECT_TRUE(has_class(*by_id(column, "choose-destination"), "btn"));
    // A checkbox's state is the presence of the attribute, whatever its value, so unchecked is
    // tested as a null pointer and not as "false".
    EXPECT_EQ(by_id(column, "in-place")->attribute("checked"), nullptr);
    EXPECT_NE(by_id(column, "res-marker")->attribute("checked"), nullptr);

    // Once a folder is chosen the button shows its path, and a click still goes to the chooser, so
    // the choice can be changed.
    s.settings.destination = "/media/OUT";
    ui::Node chosen = components::analysis_column(s, nullptr);
    auto dest = by_class(chosen, "destination-btn");
    ASSERT_EQ(dest.size(), 1u);
    EXPECT_EQ(text_of(*dest[0]), "Dest: /media/OUT");
    EXPECT_EQ(*dest[0]->attribute("data-on-click"), "choose_destination");
}

TEST(AnalysisColumn, JobHeadingShowsTheTitleAndEveryFolder) {
    Job job = ready_job();
    job.folders = {"/media/CARD_01", "/media/CARD_02"};
    ui::Node column = components::analysis_column(with_job(job), nullptr);
    auto heading = by_class(column, "job-heading");
    ASSERT_EQ(heading.size(), 1u);
    // With two folders the title is the last part of the first one's path; the summary line below
    // gives both in full.
    EXPECT_EQ(text_of(heading[0]->children()[0]), "CARD_01");
    EXPECT_EQ(heading[0]->children()[0].children()[0].tag(), "b");
    // The search starts from the heading because the action bar uses the summary-line class too,
    // for the reason Process is disabled.
    EXPECT_EQ(text_of(*by_class(*heading[0], "summary-line")[0]), "/media/CARD_01\n/media/CARD_02");
}

TEST(AnalysisColumn, ProcessDisabledReasonsFirstMatchWins) {
    struct Case {
        const char* name;
        std::function<void(AppState&, PlanView&)> set;
        bool has_view;
        // Empty means Process is enabled.
        std::optional<std::string_view> reason;
    };
    // Several cases meet more than one reason at once, and the expected text shows which is tested
    // first. A missing plan view gives the same text as a missing selection, although in that case
    // a job is selected.
    const Case cases[] = {
        {"ready, conflict-free", [](AppState&, PlanView&) {}, true, std::nullopt},
        {"no selection", [](AppState& s, PlanView&) { s.selected.reset(); }, true, "no job selected"},
        {"no plan view (first analysis running)",
         [](AppState& s, PlanView&) { s.jobs[0].state = JobState::Analyzing{1, 2}; }, false, "no job selected"},
        {"processing", [](AppState& s, PlanView&) { s.jobs[0].state = JobState::Processing{0, 0}; }, true,
         "job is not ready"},
        {"done", [](AppState& s, PlanView&) { s.jobs[0].state = JobState::Done{}; }, true,
         "done — drop the next folder, or undo this run with Rollback in the Processed column"},
        {"rolled back", [](AppState& s, PlanView&) { s.jobs[0].state = JobState::RolledBack{}; }, true,
         "rolled back — the files have their old names again"},
        {"failed", [](AppState& s, PlanView&) { s.jobs[0].state = JobState::Failed{"/media/CARD_01: Permission denied"}; },
         true, "job is not ready"},
        {"no groups", [](AppState&, PlanView& v) { v.groups.clear(); }, true, "no usable MXF files"},
        {"a folder without MXF files",
         [](AppState& s, PlanView& v) {
             // No files and no failures: the folder held nothing to read. The view's groups are
             // cleared as well, which alone would give "no usable MXF files", so the analysis has
             // to be looked at before the groups.
             s.jobs[0].analysis->files.clear();
             v.groups.clear();
         },
         true, "no MXF media files in this folder"},
        {"a folder without MXF files, to be copied nowhere yet",
         [](AppState& s, PlanView& v) {
             s.jobs[0].analysis->files.clear();
             // Not in place and without a destination would on its own ask for a folder. The empty
             // card is reported first, since choosing a destination would not help.
             s.settings.in_place = false;
             v.groups.clear();
         },
         true, "no MXF media files in this folder"},
        {"a folder of unreadable MXF files",
         [](AppState& s, PlanView& v) {
             s.jobs[0].analysis->files.clear();
             // One recorded failure is the difference from the empty folder above: there are MXF
             // files here, but none could be read, so the text speaks of usable files.
             s.jobs[0].analysis->failures.emplace_back("/media/CARD_01/A001.V01.mxf", "not an MXF file");
             v.groups.clear();
         },
         true, "no usable MXF files"},
        {"conflicts", [](AppState&, PlanView& v) { v.conflicts = {"duplicate target: /m/x.mxf"}; }, true,
         "naming conflicts must be resolved"},
        {"copy without destination",
         [](AppState& s, PlanView& v) {
             // The cleared groups and the conflict below would each give a reason of their own.
             // The missing destination must be tested before both, or the user would be told of
             // naming conflicts when a folder is all that is needed.
             s.settings.in_place = false;
             v.groups.clear();
             v.conflicts = {"Invalid naming pattern: Destination required unless in-place"};
         },
         true, "choose a destination folder"},
        {"copy with destination",
         [](AppState& s, PlanView&) {
             s.settings.in_place = false;
             s.settings.destination = "/out";
         },
         true, std::nullopt},
    };
    for (const Case& c : cases) {
        AppState s = with_job(ready_job());
        PlanView view = one_group_view();
        c.set(s, view);
        const PlanView* v = c.has_view ? &view : nullptr;
        // The same state goes through the function and through the rendered column, so the button
        // and the text beside it cannot drift away from the reason.
        EXPECT_EQ(components::process_disabled_reason(s, v), c.reason) << c.name;
        ui::Node column = components::analysis_column(s, v);
        // Without a selection the column shows only its empty state, so there is no Process button
        // and no action bar to look at.
        if (!s.selected) continue;
        const ui::Node* process = by_id(column, "process");
        ASSERT_TRUE(process) << c.name;
        EXPECT_EQ(process->attribute("disabled") != nullptr, c.reason.has_value()) << c.name;
        auto lines = by_class(*by_class(column, "action-bar")[0], "summary-line");
        // A disabled button comes with exactly one line, the reason; an enabled one has none.
        ASSERT_EQ(lines.size(), c.reason ? 1u : 0u) << c.name;
        if (c.reason) {
            EXPECT_EQ(text_of(*lines[0]), *c.reason);
        }
    }
}

TEST(AnalysisColumn, BannersListTheFirstTenLines) {
    AppState s = with_job(ready_job());
    PlanView view = one_group_view();
    // Twelve conflicts and eleven errors both end up as eleven list items: ten lines and one that
    // counts the rest, 12 - 10 = 2 and 11 - 10 = 1. Eleven is the smallest number that needs that
    // last line.
    for (int i = 0; i < 12; ++i) view.conflicts.push_back("duplicate target: /m/" + std::to_string(i) + ".mxf");
    for (int i = 0; i < 11; ++i) view.errors.push_back("/m/bad" + std::to_string(i) + ".mxf: unreadable");
    ui::Node column = components::analysis_column(s, &view);
    auto amber = by_class(column, "amber");
    auto red = by_class(column, "red");
    ASSERT_EQ(amber.size(), 1u);
    ASSERT_EQ(red.size(), 1u);
    EXPECT_EQ(text_of(*by_class(*amber[0], "banner-title")[0]), "Naming conflicts — resolve before processing");
    // The title counts all the errors, not just the ten that are listed.
    EXPECT_EQ(text_of(*by_class(*red[0], "banner-title")[0]), "11 file(s) failed metadata extraction");
    std::vector<const ui::Node*> amber_items, red_items;
    collect(*amber[0], [](const ui::Node& n) { return n.tag() == "li"; }, amber_items);
    collect(*red[0], [](const ui::Node& n) { return n.tag() == "li"; }, red_items);
    // The first ten, then how many more there are.
    ASSERT_EQ(amber_items.size(), 11u);
    ASSERT_EQ(red_items.size(), 11u);
    EXPECT_EQ(text_of(*amber_items[9]), "duplicate target: /m/9.mxf");
    EXPECT_EQ(text_of(*amber_items[10]), "… and 2 more");
    EXPECT_EQ(text_of(*red_items[10]), "… and 1 more");
    EXPECT_EQ(text_of(*red_items[0]), "/m/bad0.mxf: unreadable");
    EXPECT_EQ(components::process_disabled_reason(s, &view), "naming conflicts must be resolved");

    // The plan error alone: the amber banner, no group cards.
    PlanView failed;
    failed.conflicts = {"Invalid naming pattern: Invalid naming mode: x"};
    ui::Node without = components::analysis_column(s, &failed);
    EXPECT_EQ(by_class(without, "banner").size(), 1u);
    EXPECT_TRUE(by_class(without, "group-card").empty());
    // This view has a conflict and no groups, and the missing groups are tested first. The view
    // above has both a group and conflicts, so there the conflicts are the reason.
    EXPECT_EQ(components::process_disabled_reason(s, &failed), "no usable MXF files");
}

TEST(AnalysisColumn, GroupCardShowsBadgesWarningAndRows) {
    GroupView g{.package_name = "A001_C003",
                .resolution = "LoRes",
                .resolution_class = "lores",
                .codec = "DNxHD 145",
                .sound = "48 kHz 24-bit",
                .missing = "1 of 3 essences missing",
                .items = {{"V01", "a.mxf", "A001_C003_Lo_V01.mxf", false}, {"A01", "b.mxf", "A001_C003_Lo_A01.mxf", true}}};
    // The id passed in goes on the card and is also the start of each row's id: row 1 of
    // "group-0-1" is "group-0-1-1".
    std::string html = ui::render_html(components::group_card(g, "group-0-1"));
    // The new name is split so that its middle can be cut when space is short: the 20 characters
    // of "A001_C003_Lo_V01.mxf" become a start of 4 and an end of 16. The 5 characters of "a.mxf"
    // stay in one piece. The title attribute keeps the full name in both cases, and a conflict
    // only adds a class to its row.
    EXPECT_EQ(html,
              "<div id=\"group-0-1\" class=\"group-card\"><div class=\"group-header\"><span class=\"package-name\">A001_C003</span>"
              "<span class=\"res-badge codec\">DNxHD 145</span><span class=\"res-badge sound\">48 kHz 24-bit</span>"
              "<span class=\"res-badge lores\">LoRes</span></div>"
              "<div class=\"essence-warning\">⚠ 1 of 3 essences missing — the package may be incomplete</div>"
              "<div id=\"group-0-1-0\" class=\"rename-row\"><span class=\"track\">V01</span>"
              "<span class=\"old-name middle-cut\" title=\"a.mxf\">a.mxf</span><span class=\"arrow\">→</span>"
              "<span class=\"new-name middle-cut\" title=\"A001_C003_Lo_V01.mxf\"><span class=\"cut-start\">A001</span>"
              "<span class=\"cut-end\">_C003_Lo_V01.mxf</span></span></div>"
              "<div id=\"group-0-1-1\" class=\"rename-row conflict\"><span class=\"track\">A01</span>"
              "<span class=\"old-name middle-cut\" title=\"b.mxf\">b.mxf</span><span class=\"arrow\">→</span>"
              "<span class=\"new-name middle-cut\" title=\"A001_C003_Lo_A01.mxf\"><span class=\"cut-start\">A001</span>"
              "<span class=\"cut-end\">_C003_Lo_A01.mxf</span></span></div></div>");
    // An optional detail that is missing must leave out its whole element, not draw an empty badge
    // or warning.
    g.codec.reset();
    g.sound.reset();
    g.missing.reset();
    std::string plain = ui::render_html(components::group_card(g, "group-0-1"));
    EXPECT_EQ(plain.find("codec"), std::string::npos);
    EXPECT_EQ(plain.find("sound"), std::string::npos);
    EXPECT_EQ(plain.find("essence-warning"), std::string::npos);
}

// ---- actions ------------------------------------------------------------------------------

struct Started {
    // Work given to the starter is kept here and not run, so a test can look at the state between
    // the press and the end of the run, and decide itself when the run happens.
    std::vector<std::function<void()>> work;
    ThreadStarter starter() {
        // The starter holds a pointer to this object, so the object must outlive it and stay where
        // it is.
        return [this](std::function<void()> w) { work.push_back(std::move(w)); };
    }
};

// Sends page messages through the app's action table and looks at what they did to the state cell
// and to the settings database. No window, dialog or thread is involved: the chooser and the
// thread starter only record what was asked of them.
class AnalysisActions : public ::testing::Test {
protected:
    // MemoryStore::open() takes no path, so the variable is what points it at this test's own
    // file. It belongs to the whole process and must be set before the first message that saves,
    // and unset again so that no later test opens this database.
    void SetUp() override { setenv("VESK_MEMORY_DB", (tmp / "vesk.db").c_str(), 1); }
    void TearDown() override { unsetenv("VESK_MEMORY_DB"); }

    // Opens the store anew for each look, so it sees what was really written. A store that does
    // not open, a read that fails and a project without a row all come back empty.
    std::optional<ProjectSettings> stored(std::string_view project = "_default") {
        auto store = MemoryStore::open();
        if (!store) return std::nullopt;
        auto row = store->get(project);
        return row ? *row : std::nullopt;
    }

    void dispatch(std::string json) {
        auto message = ui::parse_message(json);
        // A message that does not parse fails the test and is not dispatched, but the ASSERT
        // leaves only this helper; the calling test goes on.
        ASSERT_TRUE(message) << json;
        AppContext ctx = context();
        table.dispatch(ctx, *message);
    }

    AppContext context() {
        return AppContext{cell, rx.sender(),
                          [this](bool multiple, std::function<void(std::vector<fs::path>)> done) {
                              // Opens nothing: it notes whether several folders were allowed and
                              // keeps the callback. The test answers by calling it, with an empty
                              // list for a cancelled dialog.
                              chooser_multiple = multiple;
                              chooser_done = std::move(done);
                          },
                          started.starter()};
    }

    TempDir tmp;
    StateCell cell{initial_state()};
    // The callback is empty because there is no event loop here; the tests fetch the waiting
    // events themselves with take_all().
    EventReceiver rx{[] {}};
    Started started;
    AppActions table = app_actions();
    // Stays empty until a chooser is asked for, so "not asked" can be told from "asked for a
    // single folder".
    std::optional<bool> chooser_multiple;
    std::function<void(std::vector<fs::path>)> chooser_done;
};

TEST_F(AnalysisActions, EverySettingsControlWritesOnceAndIsSavedForTheCurrentProject) {
    struct Case {
        std::string message;
        std::function<bool(const Settings&)> in_force;
        std::function<bool(const ProjectSettings&)> saved;
    };
    // A checkbox sends the value "on" whether it is ticked or not, so "checked" is the part that
    // counts. The cases share one state and one database and their changes add up: the prefix SHOW
    // saved here is what the end of the test looks for.
    const Case cases[] = {
        {R"({"event":"change","action":"set_naming_mode","args":[],"value":"variables"})",
         [](const Settings& s) { return s.mode == NamingMode::Variables; }, [](const ProjectSettings& p) { return p.mode == NamingMode::Variables; }},
        {R"({"event":"input","action":"set_pattern","args":[],"value":"{camera}_x"})",
         [](const Settings& s) { return s.pattern == "{camera}_x"; }, [](const ProjectSettings& p) { return p.pattern == "{camera}_x"; }},
        {R"({"event":"input","action":"set_prefix","args":[],"value":"SHOW"})",
         [](const Settings& s) { return s.prefix == "SHOW"; }, [](const ProjectSettings& p) { return p.prefix == "SHOW"; }},
        {R"({"event":"change","action":"set_res_marker","args":[],"value":"on","checked":false})",
         [](const Settings& s) { return !s.res_marker; }, [](const ProjectSettings& p) { return !p.res_marker; }},
        {R"({"event":"change","action":"set_use_audio_labels","args":[],"value":"on","checked":true})",
         [](const Settings& s) { return s.use_audio_labels; }, [](const ProjectSettings& p) { return p.use_audio_labels; }},
        {R"({"event":"change","action":"set_in_place","args":[],"value":"on","checked":false})",
         [](const Settings& s) { return !s.in_place; }, [](const ProjectSettings& p) { return !p.in_place; }},
        {R"({"event":"change","action":"set_operation","args":[],"value":"move"})",
         [](const Settings& s) { return s.operation == Operation::Move; }, [](const ProjectSettings& p) { return p.operation == Operation::Move; }},
        {R"({"event":"change","action":"set_slash_mode","args":[],"value":"left"})",
         [](const Settings& s) { return s.slash_mode == SlashMode::Left && !s.slash_remembered; },
         [](const ProjectSettings& p) { return p.slash_mode == SlashMode::Left && !p.slash_remembered; }},
        {R"({"event":"input","action":"set_slash_separator","args":[],"value":" + "})",
         [](const Settings& s) { return s.slash_separator == " + " && !s.slash_remembered; },
         [](const ProjectSettings& p) { return p.slash_separator == " + " && !p.slash_remembered; }},
    };
    for (const Case& c : cases) {
        // Set again for each case, so that both slash controls have to clear it themselves. The
        // write comes before the version is read, or it would be counted as the action's own.
        cell.write([](AppState& s) { s.settings.slash_remembered = true; });
        unsigned long before = cell.version();
        dispatch(c.message);
        // Exactly one write for a message: none would lose the change, and a second would show up
        // here as a version two higher.
        EXPECT_EQ(cell.version(), before + 1) << c.message;
        EXPECT_TRUE(c.in_force(cell.read().settings)) << c.message;
        auto row = stored();
        ASSERT_TRUE(row) << c.message;
        EXPECT_TRUE(c.saved(*row)) << c.message;
    }
    // A named project gets the save, not the default one.
    cell.write([](AppState& s) { s.current_project = "Show A"; });
    // EP01 must reach only the row of "Show A"; the default project still has the prefix from the
    // table above.
    dispatch(R"({"event":"input","action":"set_prefix","args":[],"value":"EP01"})");
    EXPECT_EQ(stored("Show A")->prefix, "EP01");
    EXPECT_EQ(stored()->prefix, "SHOW");
}

TEST_F(AnalysisActions, AMessageWithoutAUsableValueChangesNothing) {
    unsigned long before = cell.version();
    dispatch(R"({"event":"change","action":"set_naming_mode","args":[]})");
    // A checkbox message without "checked" does not say which way it was switched, and "on" must
    // not be taken for ticked.
    dispatch(R"({"event":"change","action":"set_in_place","args":[],"value":"on"})");
    // A select's value that names no mode (a page out of step, a forged message).
    dispatch(R"({"event":"change","action":"set_naming_mode","args":[],"value":"Variables"})");
    dispatch(R"({"event":"change","action":"set_slash_mode","args":[],"value":"middle"})");
    dispatch(R"({"event":"change","action":"set_operation","args":[],"value":"rename"})");
    // An unchanged version is stricter than unchanged settings: it shows that not even a write of
    // the same values took place.
    EXPECT_EQ(cell.version(), before);
    EXPECT_FALSE(stored());
}

TEST_F(AnalysisActions, TheDestinationComesFromTheSingleFolderChooserAndIsNeverSaved) {
    // The action only asks for a folder. The state changes later, when the chooser's callback is
    // called with an answer.
    dispatch(R"({"event":"click","action":"choose_destination","args":[]})");
    ASSERT_TRUE(chooser_multiple);
    EXPECT_FALSE(*chooser_multiple);
    unsigned long before = cell.version();
    chooser_done({});  // cancelled
    EXPECT_EQ(cell.version(), before);
    EXPECT_FALSE(cell.read().settings.destination);
    // By now dispatch() has returned and the context it made is gone, so the callback must not
    // depend on that local object.
    chooser_done({tmp / "out"});
    EXPECT_EQ(cell.read().settings.destination, tmp / "out");
    EXPECT_FALSE(stored());  // nothing written to the project
}

// A job of real files on disk, analysed as the analysis driver would have it.
class ProcessAction : public AnalysisActions {
protected:
    void SetUp() override {
        // This override replaces the base class's SetUp, so it has to be called explicitly;
        // without it the settings would not be saved in this test's database.
        AnalysisActions::SetUp();
        fs::create_directories(tmp / "card");
        Job job;
        job.id = 4;
        job.folders = {tmp / "card"};
        job.state = JobState::Ready{};
        job.analysis = Analysis{};
        for (const char* name : {"CLIPV01.11111111.mxf", "CLIPA01.22222222.mxf"}) {
            test::write_file(tmp / "card" / name, name);
            MxfFile f;
            f.path = tmp / "card" / name;
            f.file_name = name;
            f.metadata.package_name = "CLIP";
            // The fifth character gives the kind: 'V' in CLIPV01 makes a video track, 'A' in
            // CLIPA01 an audio track. Both have number 1, so with package CLIP the planned names
            // are CLIP_V01.mxf and CLIP_A01.mxf.
            f.track.track_type = name[4] == 'V' ? TrackType::Video : TrackType::Audio;
            f.track.track_number = 1;
            job.analysis->files.push_back(f);
        }
        cell.write([&](AppState& s) {
            s.jobs.push_back(std::move(job));
            s.selected = 4;
            // With the marker on, the new names would also carry the resolution, and the names the
            // tests below look for on disk would not match.
            s.settings.res_marker = false;
        });
    }
    // The press, then what the event handler does after it: the preview worker's answer (with
    // no worker started it is computed at once, here) applied, and the runs it asks for started.
    void process() {
        dispatch(R"({"event":"click","action":"process","args":[]})");
        react();
    }
    void react() {
        // The order within a turn matters: the preview's answer must be in the state before
        // start_job_runs looks for runs to start. Further turns let a request that arises from one
        // answer be served as well.
        for (int turn = 0; turn < 3; ++turn) {
            request_previews(cell, rx.sender(), previews);
            for (AppEvent& e : rx.take_all()) cell.write([&](AppState& s) { apply_event(s, std::move(e)); });
            start_job_runs(cell, rx.sender(), started.starter());
        }
    }
    // Runs the started thread's work here and applies what it sent.
    void finish_run() {
        // Exactly one run may have been started. Its work stays in the list afterwards, so this
        // can be called once in a test.
        ASSERT_EQ(started.work.size(), 1u);
        started.work[0]();
        for (AppEvent& e : rx.take_all()) cell.write([&](AppState& s) { apply_event(s, std::move(e)); });
    }
    // No view is passed, so the column has to find the job's preview in the state itself.
    std::string column_html() { return ui::render_html(components::analysis_column(cell.read())); }

    PreviewWorker previews;
};

TEST_F(ProcessAction, AConflictFreePlanGoesProcessingSavesTheSettingsAndRunsInPlace) {
    process();
    // The run is queued but has not begun, so the checks up to finish_run() see the job as it is
    // right after the press.
    ASSERT_EQ(started.work.size(), 1u);
    // The count is the plan's from the press on, not 0/0 until the first file is done.
    EXPECT_EQ(cell.read().jobs[0].state, JobState(JobState::Processing{0, 2}));
    EXPECT_EQ(cell.read().jobs[0].state.chip().label, "Processing 0/2");
    // The settings are already saved when the run starts, not only once it has succeeded.
    EXPECT_TRUE(stored());
    finish_run();
    EXPECT_EQ(cell.read().jobs[0].state, JobState(JobState::Done{}));
    EXPECT_TRUE(fs::exists(tmp / "card" / "CLIP_V01.mxf"));
    EXPECT_TRUE(fs::exists(tmp / "card" / "CLIP_A01.mxf"));
    EXPECT_TRUE(fs::exists(tmp / "card" / "rollback.vesk"));
    ASSERT_TRUE(cell.read().jobs[0].report);
    // No operation was chosen in this test: a run in place renames the files and is reported as a
    // move.
    EXPECT_EQ(cell.read().jobs[0].report->operation, Operation::Move);
}

TEST_F(ProcessAction, CopiesIntoTheDestinationWithTheChosenOperation) {
    fs::create_directories(tmp / "out");
    cell.write([&](AppState& s) {
        s.settings.in_place = false;
        s.settings.destination = tmp / "out";
    });
    process();
    finish_run();
    EXPECT_EQ(cell.read().jobs[0].state, JobState(JobState::Done{}));
    EXPECT_TRUE(fs::exists(tmp / "out" / "CLIP_V01.mxf"));
    // The journal goes where the new files are, so undoing a copy starts from the destination and
    // not from the card.
    EXPECT_TRUE(fs::exists(tmp / "out" / "rollback.vesk"));
    // The operation is left as initial_state() has it, so this also pins copying as the default.
    EXPECT_TRUE(fs::exists(tmp / "card" / "CLIPV01.11111111.mxf"));  // copied, not moved
}

TEST_F(ProcessAction, EveryStopBeforeTheCheckIsSilent) {
    struct Case {
        const char* name;
        std::function<void(AppState&)> set;
    };
    // Each case takes away one thing a run needs, or shows a job that is already past the press.
    // The message must then leave the state as it was, without an error and without starting a
    // check.
    const Case cases[] = {
        {"nothing selected", [](AppState& s) { s.selected.reset(); }},
        {"selected job gone", [](AppState& s) { s.selected = 99; }},
        {"no analysis", [](AppState& s) { s.jobs[0].analysis.reset(); }},
        {"no folder to record the run in", [](AppState& s) { s.jobs[0].folders.clear(); }},
        {"copy without destination", [](AppState& s) { s.settings.in_place = false; }},
        // A second press before the page has disabled the button must not start a second run
        // over the same files (two runs would race for the same journal).
        {"already processing", [](AppState& s) { s.jobs[0].state = JobState::Processing{0, 0}; }},
        {"done", [](AppState& s) { s.jobs[0].state = JobState::Done{}; }},
        {"a check under way", [](AppState& s) { s.jobs[0].preview.process_asked = true; }},
    };
    for (const Case& c : cases) {
        // The whole state is kept and put back after the case, so that each one breaks only what
        // it names.
        AppState saved = cell.read();
        cell.write([&](AppState& s) { c.set(s); });
        AppState before = cell.read();
        // Read after the case's own write, which raises the version too.
        unsigned long version = cell.version();
        // Only the press is sent. process() would also compute previews, and their writes would
        // hide whether the press itself wrote anything.
        dispatch(R"({"event":"click","action":"process","args":[]})");
        EXPECT_EQ(cell.version(), version) << c.name;
        EXPECT_TRUE(started.work.empty()) << c.name;
        EXPECT_EQ(cell.read().jobs.size(), before.jobs.size()) << c.name;
        if (!before.jobs.empty()) {
            EXPECT_EQ(cell.read().jobs[0].state, before.jobs[0].state) << c.name;
        }
        cell.write([&](AppState& s) { s = saved; });
    }
    // The settings are saved only when a run goes ahead, so a press that was stopped leaves no row
    // behind.
    EXPECT_FALSE(stored());
}

// A plan that cannot run is not run, and the column says why: the press checks again and the
// preview shows what the check found, with Process disabled.
TEST_F(ProcessAction, APlanThatCannotRunStaysReadyAndTheColumnSaysWhy) {
    struct Case {
        const char* name;
        std::function<void(AppState&)> set;
        const char* shown;
    };
    const Case cases[] = {
        {"no media", [](AppState& s) { s.jobs[0].analysis->files.clear(); }, "no MXF media files in this folder"},
        {"plan error", [](AppState& s) { s.jobs[0].analysis->files[0].path = "/"; },
         "Naming conflicts — resolve before processing"},
        {"conflicts",
         [](AppState& s) {
             s.settings.mode = NamingMode::Variables;
             // The pattern has no variable in it and the two files are given the same track, so
             // both come out under one target name.
             s.settings.pattern = "same";
             s.jobs[0].analysis->files[1].track = s.jobs[0].analysis->files[0].track;
         },
         "duplicate target: "},
    };
    for (const Case& c : cases) {
        AppState saved = cell.read();
        cell.write([&](AppState& s) { c.set(s); });
        process();
        EXPECT_TRUE(started.work.empty()) << c.name;
        // The job must not end as Failed or stay in Processing: Ready lets the user change a
        // setting and press again.
        EXPECT_EQ(cell.read().jobs[0].state, JobState(JobState::Ready{})) << c.name;
        std::string html = column_html();
        EXPECT_NE(html.find(c.shown), std::string::npos) << c.name;
        EXPECT_NE(html.find("disabled"), std::string::npos) << c.name;
        cell.write([&](AppState& s) { s = saved; });
    }
    EXPECT_FALSE(stored());
}

// The preview was clean when it was computed; then a file appeared at one of its targets (an
// editor exported into the card, another machine renamed there). Process must not run over it
// nor do nothing: the conflict it finds becomes the preview.
TEST_F(ProcessAction, AFileThatAppearedAtATargetAfterThePreviewIsShownAndNothingRuns) {
    // Computes the preview without a press, as happens when a job is first shown. The checks that
    // follow make sure it was clean, or the test would prove nothing about a file that appears
    // later.
    react();
    ASSERT_TRUE(preview_current(cell.read().jobs[0], cell.read().settings));
    ASSERT_TRUE(cell.read().jobs[0].preview.view->conflicts.empty());
    ASSERT_EQ(column_html().find("naming conflicts"), std::string::npos);

    // Neither the job nor the settings change here, so the preview still counts as current. Only a
    // fresh look at the disk on the press can find this file.
    test::write_file(tmp / "card" / "CLIP_V01.mxf", "exported meanwhile");
    process();

    EXPECT_TRUE(started.work.empty());
    EXPECT_EQ(cell.read().jobs[0].state, JobState(JobState::Ready{}));
    const PlanView& view = *cell.read().jobs[0].preview.view;
    ASSERT_EQ(view.conflicts.size(), 1u);
    EXPECT_NE(view.conflicts[0].find("CLIP_V01.mxf"), std::string::npos) << view.conflicts[0];
    // The conflict is marked on the video's row as well, so the user sees which file is affected
    // and not only the banner.
    EXPECT_TRUE(view.groups[0].items[0].conflict);
    std::string html = column_html();
    EXPECT_NE(html.find("naming conflicts must be resolved"), std::string::npos);
    // Neither file was touched: the new one keeps its content and the clip still has its old name.
    EXPECT_EQ(test::read_file(tmp / "card" / "CLIP_V01.mxf"), "exported meanwhile");
    EXPECT_TRUE(fs::exists(tmp / "card" / "CLIPV01.11111111.mxf"));
}

// While the preview for the settings in force is being computed, the column says so and
// Process waits for it.
TEST_F(ProcessAction, WhileThePreviewIsComputedTheColumnSaysChecking) {
    // No react() has run yet, so the job has no preview at all: this is the first check, with no
    // rows to show.
    std::string html = column_html();
    EXPECT_NE(html.find("checking…"), std::string::npos);
    EXPECT_NE(html.find("aria-busy"), std::string::npos);
    react();
    html = column_html();
    EXPECT_EQ(html.find("checking…"), std::string::npos);
    EXPECT_NE(html.find("CLIP_V01.mxf"), std::string::npos);
    // A new prefix makes the preview one for settings no longer in force. It is not computed again
    // here because react() is not called.
    dispatch(R"({"event":"input","action":"set_prefix","args":[],"value":"X"})");
    EXPECT_NE(column_html().find("checking…"), std::string::npos);
    // The rows computed last stay while the next are computed.
    EXPECT_NE(column_html().find("CLIP_V01.mxf"), std::string::npos);
}

// ---- through the page ----------------------------------------------------------------------

TEST_F(AnalysisActions, ThePageRendersTheChosenDestination) {
    // Here the page has its own state and asks the host for the folder, so the fixture's cell and
    // chooser are not used. The fixture still provides the temporary folder and points the
    // settings database at it.
    test::FakeHost host;
    page::AppPage page(host, test::quiet_page());
    (void)page.document_html({});
    page.on_message(R"({"event":"ready"})");
    // The destination button is in the settings bar only when the run is not in place, so this
    // comes before the click, as it would for a user.
    page.on_message(R"({"event":"change","action":"set_in_place","args":[],"value":"on","checked":false})");
    // Lets the work queued by the last message finish before the next one is sent; the chosen
    // folder below needs the same before the state is read.
    host.run_until_quiet();
    page.on_message(R"({"event":"click","action":"choose_destination","args":[]})");
    ASSERT_TRUE(host.chooser_done);
    EXPECT_EQ(host.chooser_multiple, false);
    host.chooser_done({tmp / "out"});
    host.run_until_quiet();
    EXPECT_EQ(page.state().settings.destination, tmp / "out");
}

}  // namespace
}  // namespace vesk
