// The variables-help dialog: the working copy, appending placeholders, OK storing and saving the
// pattern (also an empty one), Cancel leaving it, the placeholder table in the view, and the
// Analysis column's help button.
#include <cstdlib>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/project_database/memory_store.h"
#include "core/naming/placeholders.h"
#include "gui/app/actions.h"
#include "gui/app/reducer.h"
#include "gui/app/variables_help.h"
#include "gui/components/analysis.h"
#include "gui/components/modal_layer.h"
#include "gui/components/variables_help_dialog.h"
#include "gui/ui/render.h"
#include "tests/support/action_dispatch.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

// Each test gets a new fixture object, and with it its own folder, database and state. The
// optional state.variables_help is both the open flag and the working copy: absent means closed,
// while an empty string means open with an empty pattern. The tests therefore check three places
// apart: the working copy, settings.pattern, and the row in the database.
class VariablesHelp : public ::testing::Test {
protected:
    // The path is set before the test body runs, so that the operations save into the same file
    // that stored_pattern reads. The last argument, 1, replaces a value that is already set.
    void SetUp() override {
        ::setenv("VESK_MEMORY_DB", (dir / "vesk.db").c_str(), 1);
        state.settings.pattern = "{camera}_{track}";
    }

    // Opens the database anew on each call, so it sees what was really saved and not what the
    // state holds. A store that does not open, a failed read and a missing row all come back as
    // nullopt. A row with an empty pattern comes back as an empty string, which is a different
    // result.
    std::optional<std::string> stored_pattern(std::string_view project) const {
        auto store = MemoryStore::open_at(dir / "vesk.db");
        if (!store) return std::nullopt;
        auto row = store->get(project).value_or(std::nullopt);
        return row ? std::optional<std::string>(row->pattern) : std::nullopt;
    }

    test::TempDir dir;
    AppState state;
};

TEST_F(VariablesHelp, InsertAppendsAndCancelLeavesThePattern) {
    open_variables_help(state);
    EXPECT_EQ(state.variables_help, std::optional<std::string>("{camera}_{track}"));
    // Typing replaces the whole working copy and inserting appends to its end: "{camera}_{track}"
    // becomes "A_", then "A_{take}". The settings keep the old pattern all the while.
    variables_help_pattern(state, "A_");
    variables_help_insert(state, "{take}");
    EXPECT_EQ(state.variables_help, std::optional<std::string>("A_{take}"));
    variables_help_cancel(state);
    EXPECT_FALSE(state.variables_help);
    EXPECT_EQ(state.settings.pattern, "{camera}_{track}");
    EXPECT_FALSE(stored_pattern("_default"));
}

TEST_F(VariablesHelp, OkStoresTheWorkingCopyAndSavesItForTheCurrentProject) {
    struct Case {
        std::optional<std::string> project;
        std::string typed;
    };
    // Both rounds share one state and one database. Without a project the row goes under
    // "_default", with one under the project's own name.
    for (const Case& c : {Case{std::nullopt, "A_"}, Case{"Show", ""}}) {
        state.current_project = c.project;
        open_variables_help(state);
        variables_help_pattern(state, c.typed);
        variables_help_insert(state, "{take}");
        // Typing again after the insert drops the appended placeholder, so "A_{take}" goes back to
        // "A_" and the stored text must be exactly what was typed.
        variables_help_pattern(state, c.typed);  // an empty copy is stored too
        variables_help_apply(state);
        EXPECT_FALSE(state.variables_help);
        EXPECT_EQ(state.settings.pattern, c.typed);
        EXPECT_EQ(stored_pattern(c.project.value_or("_default")), std::optional<std::string>(c.typed));
    }
}

TEST_F(VariablesHelp, OpeningAgainStartsFromTheSettingsAndClosedOperationsDoNothing) {
    // The dialog has not been opened yet, so none of the four calls may create a working copy,
    // change the settings or write a row.
    variables_help_pattern(state, "x");
    variables_help_insert(state, "{take}");
    variables_help_apply(state);
    variables_help_cancel(state);
    EXPECT_FALSE(state.variables_help);
    EXPECT_EQ(state.settings.pattern, "{camera}_{track}");
    EXPECT_FALSE(stored_pattern("_default"));
    open_variables_help(state);
    variables_help_pattern(state, "edited");
    // Opening while already open starts over: "edited" is thrown away and the pattern is copied
    // from the settings again.
    open_variables_help(state);
    EXPECT_EQ(state.variables_help, std::optional<std::string>("{camera}_{track}"));
}

TEST_F(VariablesHelp, ViewListsEveryPlaceholderInOrderWithItsInsertButton) {
    // Filling the optional is enough to open the dialog for the view. The quote and angle brackets
    // must arrive escaped in the input's value, or they would end the attribute early.
    state.variables_help = "A_\"<b>";
    std::string html = ui::render_html(components::variables_help_dialog_view(state));
    for (const char* text : {"<div class=\"modal modal-learn\">", "<h3 class=\"modal-title\">Variables help</h3>",
                             "Click a placeholder to append it to the pattern.",
                             "<label class=\"learn-field\"><span>Pattern</span>", "value=\"A_&quot;&lt;b&gt;\"",
                             "data-on-input=\"variables_help_pattern\"", "<div class=\"learn-channels-list\">",
                             "<button class=\"btn primary\" data-on-click=\"variables_help_apply\" data-args=\"[]\" "
                             "data-dialog-key=\"Enter\">OK</button><button class=\"btn\" "
                             "data-on-click=\"variables_help_cancel\" data-args=\"[]\" "
                             "data-dialog-key=\"Escape\">Cancel</button>"}) {
        EXPECT_NE(html.find(text), std::string::npos) << text << "\n" << html;
    }
    // Each search starts where the previous row ended, so a row that is present but out of order
    // is not found and the test fails.
    std::size_t at = 0;
    // Every placeholder the engine replaces, each once, in the order of the one table.
    ASSERT_EQ(listed_placeholders().size(), kPlaceholders.size());
    for (const Placeholder& p : listed_placeholders()) {
        const std::string_view placeholder = p.text, description = p.description;
        // The arguments are a JSON list inside an HTML attribute, hence the escaped quotes: for
        // {take} the attribute holds [&quot;{take}&quot;]. The description goes through
        // escape_html because it is free text.
        std::string row = fmt::format(
            "<div class=\"learn-channel-row\"><code>{}</code><span class=\"learn-hint\">{}</span>"
            "<button class=\"btn\" data-on-click=\"variables_help_insert\" data-args=\"[&quot;{}&quot;]\" "
            "aria-label=\"Insert {}\">Insert</button>",
            placeholder, ui::escape_html(description), placeholder, placeholder);
        std::size_t found = html.find(row, at);
        ASSERT_NE(found, std::string::npos) << row << "\n" << html;
        at = found + row.size();
    }
}

TEST_F(VariablesHelp, TheHelpButtonOpensItAndTheDialogsControlsReachTheOperations) {
    // The state moves into the dispatcher, so from here on it must be read through the cell and no
    // longer through the fixture's member.
    test::ActionDispatch actions(std::move(state));
    StateCell& cell = actions.cell;
    actions.send(R"({"event":"click","action":"open_variables_help","args":[]})");
    EXPECT_NE(ui::render_html(components::modal_layer(cell.read())).find("Variables help"), std::string::npos);
    actions.send(R"({"event":"input","action":"variables_help_pattern","args":[],"value":"A_"})");
    actions.send(R"({"event":"click","action":"variables_help_insert","args":["{take}"]})");
    EXPECT_EQ(cell.read().variables_help, std::optional<std::string>("A_{take}"));
    actions.send(R"({"event":"click","action":"variables_help_apply","args":[]})");
    EXPECT_EQ(cell.read().settings.pattern, "A_{take}");
    EXPECT_FALSE(cell.read().variables_help);
    actions.send(R"({"event":"click","action":"open_variables_help","args":[]})");
    actions.send(R"({"event":"click","action":"variables_help_cancel","args":[]})");
    EXPECT_FALSE(cell.read().variables_help);
    EXPECT_EQ(cell.read().settings.pattern, "A_{take}");
}

}  // namespace
}  // namespace vesk

namespace vesk {
namespace {

TEST(PatternProblems, UnknownPlaceholdersAndUnclosedBracesArePointedOut) {
    struct Case {
        const char* pattern;
        std::vector<std::string> problems;
    };
    // A brace counts as unclosed when the text ends or another opening brace comes first: in
    // "{date_{camera}" the part "{date_" is reported and {camera} is still recognised. A closing
    // brace with no opening one is plain text and gives no problem.
    const std::vector<Case> cases = {
        {"{prefix}_{date}_{camera}_{resolution}_{track}", {}},
        {"{package_name}_{uuid}", {}},
        {"{camra}_{track}", {"Unknown placeholder {camra} — it stays in the names as written"}},
        {"{date}_{camera", {"Unclosed brace: \"{camera\" has no closing '}' — it stays in the names as written"}},
        {"{date_{camera}", {"Unclosed brace: \"{date_\" has no closing '}' — it stays in the names as written"}},
        {"plain_text}", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(pattern_problems(c.pattern), c.problems) << c.pattern;

    // Shown under the fields in variables mode only.
    AppState state = initial_state();
    Job job;
    job.folders = {"/media/A001"};
    job.state = JobState::Ready{};
    state.jobs.push_back(job);
    state.selected = job.id;
    state.settings.pattern = "{camra}_{track}";
    // The same misspelt pattern is rendered twice and only the naming mode changes between the
    // two, so the mode alone decides whether the problem is shown.
    std::string package_mode = ui::render_html(components::analysis_column(state, nullptr));
    EXPECT_EQ(package_mode.find("pattern-problems"), std::string::npos);
    state.settings.mode = NamingMode::Variables;
    std::string variables = ui::render_html(components::analysis_column(state, nullptr));
    EXPECT_NE(variables.find("Unknown placeholder {camra}"), std::string::npos) << variables;
}

}  // namespace
}  // namespace vesk
