// The current project: start-up, switching, creating, the dialog's reset/rename/delete rows,
// saving, the prompt after the first analysis, and a database that cannot be used.
#include <cstdlib>

#include <gtest/gtest.h>

#include "core/project_database/memory_store.h"
#include "gui/app/jobs.h"
#include "gui/app/plan_view.h"
#include "gui/app/project_dialog.h"
#include "gui/app/projects.h"
#include "gui/app/reducer.h"
#include "gui/components/project_dialog.h"
#include "gui/ui/render.h"
#include "tests/gui/database_steps.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

using test::settle;
using test::TempDir;

// Only the prefix and the operation are set; the other fields stay as ProjectSettings{} leaves
// them. The tests save each project under its own letter, so settings.prefix alone tells whose row
// was loaded.
ProjectSettings with_prefix(std::string prefix, Operation operation = Operation::Copy) {
    ProjectSettings p;
    p.prefix = std::move(prefix);
    p.operation = operation;
    return p;
}

int count_titles(const std::string& html, std::string_view title) {
    // The attribute name and both quotes are part of the needle, so only a whole title attribute
    // counts: aria-label="Delete project Show B" is no match for the title "Delete project".
    std::string needle = "title=\"" + std::string(title) + "\"";
    int n = 0;
    // The search goes on one character past the last hit; starting at the hit itself would find it
    // again for ever.
    for (auto pos = html.find(needle); pos != std::string::npos; pos = html.find(needle, pos + 1)) ++n;
    return n;
}

// Declared ahead of its definition because a fixture test above the view tests also renders the
// dialog.
std::string dialog_html(const AppState& s);

// Gives each test its own folder and database path. The tests write rows through store(), drive
// either the shared cell or an AppState of their own, let settle() bring in the answers of the
// queued database steps, and read the rows back. What is checked before settle() is the state
// while the database has not answered yet.
class Projects : public ::testing::Test {
protected:
    // The last argument makes setenv overwrite, so a path set by the shell or by the test before
    // is replaced by this test's own.
    void SetUp() override { ::setenv("VESK_MEMORY_DB", db_path().c_str(), 1); }

    // Only the path: the file may be missing, and one test puts a folder there instead.
    std::filesystem::path db_path() const { return dir / "vesk.db"; }
    // Opens the database again on every call, so a check reads what is really stored and not
    // something held from an earlier call.
    MemoryStore store() const { return std::move(MemoryStore::open_at(db_path()).value()); }

    // value() takes off the error layer; the optional left over is empty when no last project is
    // stored. That lets a test tell "no key" from a failed read.
    std::optional<std::string> last_project() const { return store().last_project().value(); }
    // Empty when the project has no row, which is how the tests prove that nothing was saved or
    // that a row was deleted. Dereference it only where a row must exist.
    std::optional<ProjectSettings> row(std::string_view name) const { return store().get(name).value(); }

    // Opening only asks for the project list. Without the settle the dialog would still be loading
    // and its list empty.
    void open_dialog() {
        open_project_dialog(cell);
        settle(cell);
    }
    // Needs an open dialog, since it dereferences the optional. Tests that expect it closed look
    // at cell.read().project_dialog instead.
    const ProjectDialog& dialog() const { return *cell.read().project_dialog; }

    // Declared before the cell, so it is created first and destroyed last.
    TempDir dir;
    StateCell cell{initial_state()};
};

TEST_F(Projects, StartUpAppliesDefaultThenTheLastProjectWhenItStillExists) {
    struct Case {
        const char* name;
        bool last_has_row;
        bool last_has_folder;
        std::optional<std::string> current;
        std::string prefix;
    };
    // The prefix tells the source of the naming: "S" is Show's own row, "D" the "_default" row. In
    // the last case the key still names Show, but no row and no folder knows it, so no project
    // becomes current and "D" stays.
    const Case cases[] = {
        {"last project with a row", true, false, "Show", "S"},
        {"last project with folders only", false, true, "Show", "D"},
        {"last project with neither", false, false, std::nullopt, "D"},
    };
    for (const Case& c : cases) {
        // Rows left from the case before would make Show exist where the case says it does not.
        std::filesystem::remove(db_path());
        {
            // The block ends the test's own connection before the start-up code opens the same
            // file.
            MemoryStore s = store();
            // Move differs from the Copy that with_prefix gives Show, so the operation also shows
            // which row was applied.
            ASSERT_TRUE(s.save("_default", with_prefix("D", Operation::Move)));
            if (c.last_has_row) {
                ASSERT_TRUE(s.save("Show", with_prefix("S")));
            }
            if (c.last_has_folder) {
                ASSERT_TRUE(s.record_folder("Show", "/media/show"));
            }
            // Set in every case, even where it names a project the database knows nothing else
            // about.
            ASSERT_TRUE(s.set_last_project("Show"));
        }
        AppState state = initial_state();
        // Only queues the reading; the project and its settings are there after settle().
        load_startup_project(state);
        settle(state);
        EXPECT_EQ(state.current_project, c.current) << c.name;
        EXPECT_EQ(state.settings.prefix, c.prefix) << c.name;
        // A project without a row takes only the naming from "_default"; the operation stays
        // the one "_default" applied first.
        EXPECT_EQ(state.settings.operation, c.last_has_row ? Operation::Copy : Operation::Move) << c.name;
    }
}

TEST_F(Projects, UnusableDatabaseIsSaidAndTheSettingsInUseStay) {
    // A folder where the database file should be: nothing can open it.
    std::filesystem::create_directories(db_path());
    AppState state = initial_state();
    // A recognisable value: if the failed load fell back to defaults, this would be lost.
    state.settings.prefix = "kept";
    load_startup_project(state);
    settle(state);
    EXPECT_FALSE(state.current_project);
    EXPECT_EQ(state.settings.prefix, "kept");
    auto status = project_status(state);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->starts_with("Could not load the remembered settings: Project memory database error: "))
        << *status;

    // The dialog works on the fixture's cell, not on the local state above; both meet the same
    // unusable database.
    open_dialog();
    EXPECT_TRUE(dialog().projects.empty());
    // A failed read must end the loading too, or the dialog would go on saying that it loads.
    EXPECT_FALSE(dialog().loading);
    // The empty list alone would look like a database without projects; the error is what tells
    // the two apart.
    ASSERT_TRUE(cell.read().database_error);
    EXPECT_TRUE(cell.read().database_error->starts_with("Could not read the projects: ")) << *cell.read().database_error;
    EXPECT_NE(dialog_html(cell.read()).find(*cell.read().database_error), std::string::npos);

    // The switch itself does not depend on the database: Show becomes current although its
    // settings cannot be read, the settings in use stay, and the status now names Show instead of
    // the start-up failure.
    set_current_project(state, "Show");
    settle(state);
    EXPECT_EQ(state.current_project, "Show");
    EXPECT_EQ(state.settings.prefix, "kept");
    status = project_status(state);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->starts_with("Could not load the settings of Show: ")) << *status;
}

TEST_F(Projects, SwitchingLoadsTheProjectDropsHistoryAndFollowsTheLastProjectKey) {
    ASSERT_TRUE(store().save("Show", with_prefix("S", Operation::Move)));
    AppState state = initial_state();
    // Set before the switch to show that loading Show's row leaves the destination as it is.
    state.settings.destination = "/out";
    // History of the project being left; it must not stay visible under the next one.
    state.project_history = ProjectHistory{"_default", {}};

    set_current_project(state, "Show");
    settle(state);
    EXPECT_EQ(state.current_project, "Show");
    EXPECT_EQ(state.settings.prefix, "S");
    EXPECT_EQ(state.settings.operation, Operation::Move);
    EXPECT_EQ(state.settings.destination, std::filesystem::path("/out"));
    EXPECT_FALSE(state.project_history);
    // The key follows the switch, so the next start-up comes back to Show.
    EXPECT_EQ(last_project(), "Show");

    // The project already current is not reloaded.
    state.settings.prefix = "edited";
    state.project_history = ProjectHistory{"Show", {}};
    set_current_project(state, "Show");
    // No step is queued, so no later answer can put "S" back over "edited". The history set above
    // stays for the same reason.
    EXPECT_TRUE(state.database_steps.empty());
    EXPECT_EQ(state.settings.prefix, "edited");
    EXPECT_TRUE(state.project_history);

    // Back to the default project: the settings in use stay, the key goes.
    set_current_project(state, std::nullopt);
    settle(state);
    EXPECT_FALSE(state.current_project);
    EXPECT_EQ(state.settings.prefix, "edited");
    // With the key removed, the next start-up has no last project to return to.
    EXPECT_FALSE(last_project());
}

// The settings of a project arrive after the switch. The rule for what the user changes in
// between: a setting changed meanwhile keeps the user's value (the pattern box is not
// overwritten under the typing), every other one takes the project's stored value, and the
// result is saved to the project once it is known; nothing is saved before.
TEST_F(Projects, SettingsChangedWhileTheProjectLoadsKeepTheUsersValueAndAreSavedAfter) {
    // Prefix, operation, pattern and mode all get stored values, so the checks at the end can tell
    // field by field whether the user's or the project's value won.
    ProjectSettings show = with_prefix("S", Operation::Move);
    show.pattern = "{date}";
    show.mode = NamingMode::Variables;
    ASSERT_TRUE(store().save("Show", show));
    AppState state = initial_state();
    // Deliberately not settled: the answer stays outstanding, and everything up to the settle
    // below happens while the project loads.
    set_current_project(state, "Show");
    ASSERT_EQ(project_status(state), "Loading project settings…");

    // A half-typed pattern, completed two lines later. The value that must survive is the one in
    // the box when the answer arrives, not the first one that differed.
    state.settings.pattern = "{camera}_{tr";
    persist_settings(state);  // held: it would write the previous project's settings over Show's
    state.settings.pattern = "{camera}_{track}";
    persist_settings(state);
    // Neither save reached the database: Show still has its old pattern, and the project being
    // left got no row either.
    EXPECT_EQ(row("Show")->pattern, "{date}");
    EXPECT_FALSE(row("_default"));

    // Now the answer arrives. The pattern was changed since the switch and stays; prefix,
    // operation and mode were not touched and take Show's values; then the held save is made.
    settle(state);
    EXPECT_FALSE(project_status(state));
    EXPECT_EQ(state.settings.pattern, "{camera}_{track}");  // the user's
    EXPECT_EQ(state.settings.prefix, "S");                   // the project's
    EXPECT_EQ(state.settings.operation, Operation::Move);
    EXPECT_EQ(state.settings.mode, NamingMode::Variables);
    // The expected row is the stored one with just the pattern replaced. Comparing the whole
    // struct also catches any field that slipped in from the settings in use before the switch.
    ProjectSettings saved = show;
    saved.pattern = "{camera}_{track}";
    EXPECT_EQ(row("Show"), saved);
    EXPECT_FALSE(row("_default"));
}

TEST_F(Projects, OnlyTheAnswerToTheNewestSwitchApplies) {
    ASSERT_TRUE(store().save("A", with_prefix("A")));
    ASSERT_TRUE(store().save("B", with_prefix("B")));
    AppState state = initial_state();
    set_current_project(state, "A");
    set_current_project(state, "B");
    // Taking the steps out of the state lets the test, instead of settle(), decide the order in
    // which they run.
    std::vector<DatabaseStep> steps = std::exchange(state.database_steps, {});
    // The second switch does not withdraw the first one's step; both are answered, so the late
    // answer has to be recognised when it comes in.
    ASSERT_EQ(steps.size(), 2u);
    // Answered in the other order, as a slow first answer would be: A's comes last and is late.
    EventReceiver answers([] {});
    steps[1].run(answers.sender());
    steps[0].run(answers.sender());
    // B's answer is applied first and A's second. If the last answer simply won, the prefix would
    // end as "A" while the current project is B.
    for (AppEvent& e : answers.take_all()) apply_event(state, std::move(e));
    EXPECT_EQ(state.current_project, "B");
    EXPECT_EQ(state.settings.prefix, "B");
    // No switch is pending any more: B's answer completed it and A's did not start it again.
    EXPECT_FALSE(state.project_change);
}

TEST_F(Projects, ProjectWithoutRowTakesOnlyTheNamingFromDefault) {
    // Run with and without a "_default" row, because without one the naming has to come from the
    // built-in defaults.
    for (bool default_row : {true, false}) {
        std::filesystem::remove(db_path());
        if (default_row) {
            // Mode, pattern, prefix and convention are the naming fields a project without a row
            // takes over; the checks below look at each of them.
            ProjectSettings d;
            d.mode = NamingMode::Variables;
            d.pattern = "{camera}";
            d.prefix = "D";
            d.convention = NameConvention{U'-', {SegmentRole::Camera}};
            d.operation = Operation::Move;
            ASSERT_TRUE(store().save("_default", d));
        }
        AppState state = initial_state();
        state.settings.operation = Operation::Move;
        state.settings.in_place = false;
        // Must not survive in either run: it becomes "D" with a "_default" row and empty without
        // one.
        state.settings.prefix = "old";
        // Not part of the naming, so the one label set here must still be there after the switch.
        state.settings.audio_labels = {{"A", {{"1", "Boom"}}}};
        set_current_project(state, "Fresh");
        settle(state);
        EXPECT_EQ(state.settings.mode, default_row ? NamingMode::Variables : NamingMode::PackageName);
        EXPECT_EQ(state.settings.pattern, default_row ? "{camera}" : Settings{}.pattern);
        EXPECT_EQ(state.settings.prefix, default_row ? "D" : "");
        // The "_default" row is the only source of a convention here; without the row there must
        // be none.
        EXPECT_EQ(state.settings.convention.has_value(), default_row);
        EXPECT_EQ(state.settings.operation, Operation::Move);
        EXPECT_FALSE(state.settings.in_place);
        EXPECT_EQ(state.settings.audio_labels.size(), 1u);
    }
}

TEST_F(Projects, PersistSavesToTheCurrentProjectOrDefault) {
    AppState state = initial_state();
    state.settings.prefix = "P1";
    // With no switch pending the save is made within the call, so the row can be read without a
    // settle(). While a project loads, the same call is held back.
    persist_settings(state);
    EXPECT_EQ(row("_default")->prefix, "P1");
    // Assigned directly instead of through set_current_project, so nothing is loaded and the next
    // save goes straight to Show.
    state.current_project = "Show";
    state.settings.prefix = "P2";
    persist_settings(state);
    EXPECT_EQ(row("Show")->prefix, "P2");
    // Saving to Show must leave the row of the default project alone.
    EXPECT_EQ(row("_default")->prefix, "P1");
}

TEST_F(Projects, CreatingTrimsTheNameKeepsTheOperationAndTakesDefaultsNaming) {
    ProjectSettings d = with_prefix("D");
    d.pattern = "{date}";
    ASSERT_TRUE(store().save("_default", d));
    // The settings in use differ from the "_default" row on purpose: Move against Copy, "typed"
    // against "D". The new project mixes the two sources, and these values show which field came
    // from where.
    cell.write([](AppState& s) {
        s.settings.operation = Operation::Move;
        s.settings.prefix = "typed";
        s.settings.use_audio_labels = true;
    });
    open_dialog();
    // The spaces, the tab and the no-break space around the name go, the space inside stays: the
    // project is called "Show B".
    project_dialog_new_name(cell, " \t Show B\u00a0 ");
    create_project(cell);
    settle(cell);
    const AppState& s = cell.read();
    EXPECT_FALSE(s.project_dialog);
    EXPECT_EQ(s.current_project, "Show B");
    // Creating also switches, so the new project is the one the next start-up opens.
    EXPECT_EQ(last_project(), "Show B");
    auto stored = row("Show B");
    ASSERT_TRUE(stored);
    // "D", not "typed": the naming comes from the "_default" row.
    EXPECT_EQ(stored->prefix, "D");
    EXPECT_EQ(stored->pattern, "{date}");
    // The "_default" row says Copy, so Move can only come from the settings in use; the audio
    // label switch comes from there too.
    EXPECT_EQ(stored->operation, Operation::Move);
    EXPECT_TRUE(stored->use_audio_labels);
}

TEST_F(Projects, CreatingWithABlankNameOrAClosedDialogDoesNothing) {
    // No dialog has been opened yet, so there is no name to create from and the call must leave
    // the state alone.
    create_project(cell);
    EXPECT_FALSE(cell.read().current_project);
    open_dialog();
    // The last one is an ideographic space and a tab: blank means nothing left after the same
    // trimming that creating applies, not just ASCII spaces.
    for (const char* blank : {"", "   ", "\u3000\t"}) {
        project_dialog_new_name(cell, blank);
        create_project(cell);
        // The dialog stays open, so the user can still type a name.
        EXPECT_TRUE(cell.read().project_dialog) << blank;
        EXPECT_FALSE(cell.read().current_project);
    }
    // Checked in the database as well: none of the attempts left a row behind.
    EXPECT_EQ(store().list_projects().value(), std::vector<std::string>{});
}

TEST_F(Projects, RenamingTheCurrentProject) {
    ASSERT_TRUE(store().save("Show", with_prefix("S")));
    ASSERT_TRUE(store().save("Taken", with_prefix("T")));
    // Makes Show current before the dialog opens, so the renames below also have to carry the
    // current project and the last project key along.
    cell.write([](AppState& s) {
        set_current_project(s, "Show");
        settle(s);
    });
    open_dialog();

    // Its own name: the row stays in rename mode.
    project_dialog_start_rename(cell, "Show");
    // The field starts with the present name, ready to be edited.
    EXPECT_EQ(dialog().rename_value, "Show");
    // Trimmed, this is the name the project already has, so confirming asks for no change.
    project_dialog_rename_value(cell, " Show ");
    project_dialog_confirm_rename(cell);
    settle(cell);
    EXPECT_EQ(dialog().renaming, "Show");

    // A taken name: rename mode ends, nothing changes.
    project_dialog_rename_value(cell, "Taken");
    project_dialog_confirm_rename(cell);
    settle(cell);
    EXPECT_FALSE(dialog().renaming);
    EXPECT_EQ(dialog().rename_value, "");
    EXPECT_EQ(cell.read().current_project, "Show");
    // "T" and not "S": the rename did not write Show's settings over the project that already has
    // the name.
    EXPECT_EQ(row("Taken")->prefix, "T");

    // A free name: still current, under the new name.
    project_dialog_start_rename(cell, "Show");
    project_dialog_rename_value(cell, "Show 2");
    project_dialog_confirm_rename(cell);
    settle(cell);
    EXPECT_EQ(cell.read().current_project, "Show 2");
    // If the key kept the old name, the next start-up would look for a project that no longer
    // exists.
    EXPECT_EQ(last_project(), "Show 2");
    EXPECT_EQ(dialog().projects, (std::vector<std::string>{"Show 2", "Taken"}));
    // The settings moved along with the name, under which they are now found.
    EXPECT_EQ(row("Show 2")->prefix, "S");
    EXPECT_FALSE(dialog().renaming);
}

TEST_F(Projects, DeletingTheCurrentProjectMakesDefaultCurrentAndKeepsTheSettings) {
    ASSERT_TRUE(store().save("_default", with_prefix("D")));
    ASSERT_TRUE(store().save("Show", with_prefix("S")));
    cell.write([](AppState& s) {
        set_current_project(s, "Show");
        settle(s);
    });
    open_dialog();
    // Start only marks the row, as the question in the view shows; the deletion itself belongs to
    // the confirm call.
    project_dialog_start_delete(cell, "Show");
    project_dialog_confirm_delete(cell, "Show");
    settle(cell);
    EXPECT_FALSE(cell.read().current_project);
    // "S", not "D": falling back to the default project does not load its row, so the settings
    // being worked with do not change under the user.
    EXPECT_EQ(cell.read().settings.prefix, "S");
    EXPECT_FALSE(last_project());
    EXPECT_FALSE(row("Show"));
    // The list is read again after the deletion, and "_default" is in it because it has a row
    // here.
    EXPECT_EQ(dialog().projects, std::vector<std::string>{"_default"});
    EXPECT_FALSE(dialog().deleting);
}

TEST_F(Projects, ResettingTheCurrentProjectResetsTheSettingsInUseAnotherOnlyItsRow) {
    ASSERT_TRUE(store().save("Show", with_prefix("S", Operation::Move)));
    ASSERT_TRUE(store().save("Other", with_prefix("O")));
    cell.write([](AppState& s) {
        set_current_project(s, "Show");
        settle(s);
    });
    open_dialog();

    project_dialog_start_reset(cell, "Other");
    project_dialog_confirm_reset(cell, "Other");
    settle(cell);
    // Resetting keeps the row and writes the defaults into it; the project does not disappear as
    // it does on deletion.
    EXPECT_EQ(row("Other"), ProjectSettings::defaults());
    // Other is not current, so its reset must not touch Show's settings in use.
    EXPECT_EQ(cell.read().settings.prefix, "S");
    EXPECT_FALSE(dialog().resetting);

    project_dialog_start_reset(cell, "Show");
    project_dialog_confirm_reset(cell, "Show");
    settle(cell);
    // Compares only the part of the settings that a project stores. For the current project the
    // reset reaches the settings in use, not just the row.
    EXPECT_EQ(cell.read().settings.to_project_settings(), ProjectSettings::defaults());

    // The default project's row with no project current: the row only.
    ASSERT_TRUE(store().save("_default", with_prefix("D")));
    // Leaving Show keeps the settings in use, so a prefix of their own is set to see whether the
    // reset below touches them.
    cell.write([](AppState& s) {
        set_current_project(s, std::nullopt);
        settle(s);
        s.settings.prefix = "in use";
    });
    // Called without a start before it: the confirm acts on the name it is given.
    project_dialog_confirm_reset(cell, "_default");
    settle(cell);
    EXPECT_EQ(row("_default"), ProjectSettings::defaults());
    EXPECT_EQ(cell.read().settings.prefix, "in use");
}

TEST_F(Projects, RowModesExcludeEachOtherAsTheRowsShowThem) {
    open_dialog();
    // No project named A to D exists. The modes are plain dialog state and are not checked against
    // the list.
    project_dialog_start_reset(cell, "A");
    project_dialog_start_delete(cell, "B");
    EXPECT_EQ(dialog().resetting, "A");  // delete leaves a pending reset
    EXPECT_EQ(dialog().deleting, "B");
    project_dialog_start_rename(cell, "C");
    // Starting a rename ends a pending delete but not a pending reset, so A's reset and C's rename
    // stand side by side.
    EXPECT_FALSE(dialog().deleting);
    EXPECT_EQ(dialog().resetting, "A");
    EXPECT_EQ(dialog().renaming, "C");
    project_dialog_start_reset(cell, "D");
    // Starting a reset ends the rename, and D takes the place of A, since only one reset can be
    // pending.
    EXPECT_FALSE(dialog().renaming);
    EXPECT_EQ(dialog().resetting, "D");
    project_dialog_cancel_reset(cell);
    EXPECT_FALSE(dialog().resetting);

    // Closed: nothing is written at all.
    close_project_dialog(cell);
    // An equal version at the end proves that none of the calls wrote to the cell, not even an
    // unchanged state.
    unsigned long version = cell.version();
    project_dialog_start_rename(cell, "A");
    project_dialog_new_name(cell, "x");
    project_dialog_confirm_delete(cell, "A");
    project_dialog_confirm_rename(cell);
    // Closing twice must be harmless as well and count as no write.
    close_project_dialog(cell);
    EXPECT_EQ(cell.version(), version);
    EXPECT_TRUE(cell.read().database_steps.empty());
    EXPECT_FALSE(cell.read().project_dialog);
}

TEST_F(Projects, SwitchingFromTheDialogClosesIt) {
    ASSERT_TRUE(store().save("Show", with_prefix("S")));
    open_dialog();
    EXPECT_EQ(dialog().projects, std::vector<std::string>{"Show"});
    switch_project(cell, "_default");
    // The switch queues its own database steps; the last project key is checked only once they
    // have been answered.
    settle(cell);
    EXPECT_FALSE(cell.read().project_dialog);
    // The default row makes "_default" current by name.
    EXPECT_EQ(cell.read().current_project, "_default");
    EXPECT_EQ(last_project(), "_default");
}

// ---- the dialog's view ----

std::string dialog_html(const AppState& s) { return ui::render_html(components::project_dialog_view(s)); }

TEST(ProjectDialogView, RowsModesAndTheNewProjectLine) {
    AppState s = initial_state();
    // Built by hand, without a database. The angle brackets in one name show that names are
    // escaped, both in text and inside attributes.
    s.project_dialog = ProjectDialog{.projects = {"_default", "Show <A>", "Show B", "Show C"}};
    ProjectDialog& d = *s.project_dialog;
    // Each project gets another state at once: Show B is renamed, Show C waits for its delete to
    // be confirmed, Show <A> is a plain row.
    d.renaming = "Show B";
    d.rename_value = "  ";
    d.deleting = "Show C";
    d.new_name = "New";
    std::string html = dialog_html(s);
    // The default row is current when no project is, reads "Default" and can only be reset.
    // Its name is the button that switches to it, the row's other buttons beside it, each
    // naming the project it acts on.
    EXPECT_NE(html.find("<div class=\"slash-option project-option selected\"><div class=\"project-option-row\">"
                        "<button class=\"project-switch\" data-on-click=\"switch_project\" "
                        "data-args=\"[&quot;_default&quot;]\" aria-pressed=\"true\"><span "
                        "class=\"project-option-name\">Default</span></button><div class=\"project-actions\"><button "
                        "class=\"btn icon\" title=\"Reset settings to defaults\" data-on-click=\"project_dialog_start_reset\" "
                        "data-args=\"[&quot;_default&quot;]\" aria-label=\"Reset Default to defaults\""),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<span class=\"project-option-name\">Show &lt;A&gt;</span>"), std::string::npos);
    // Show <A> only: Show B is being renamed, Show C deleted.
    EXPECT_EQ(count_titles(html, "Rename project"), 1);
    // Of four rows just one offers this button: "_default" cannot be deleted, and the rows of Show
    // B and Show C are in a mode that replaces their buttons.
    EXPECT_EQ(count_titles(html, "Delete project"), 1);
    EXPECT_NE(html.find("aria-label=\"Delete project Show &lt;A&gt;\""), std::string::npos);
    // Rename row: the field carries its keys, Save is disabled for a blank value.
    EXPECT_NE(html.find("data-keys=\"Enter,Escape\""), std::string::npos);
    EXPECT_NE(html.find("<button class=\"btn icon success\" title=\"Save rename\" disabled"), std::string::npos);
    EXPECT_NE(html.find("<span class=\"project-delete-label\">Delete Show C?</span>"), std::string::npos);
    // A row in a mode does not switch when clicked (its field and buttons are inside it).
    EXPECT_EQ(html.find("data-args=\"[&quot;Show B&quot;]\"><div class=\"project-rename-row\""), std::string::npos);
    EXPECT_NE(html.find("<div class=\"slash-option project-option\"><div class=\"project-rename-row\">"), std::string::npos);
    EXPECT_NE(html.find("placeholder=\"New project name…\""), std::string::npos);
    EXPECT_NE(html.find("<button class=\"btn primary\" data-on-click=\"create_project\""), std::string::npos);
    // There is no note as long as media_mismatch is false.
    EXPECT_EQ(html.find("modal-note"), std::string::npos);

    // Second rendering of the same dialog: another project is current, the media note is on, Show
    // C asks about a reset instead of a delete, and the new name is blank.
    s.current_project = "Show <A>";
    d.media_mismatch = true;
    d.deleting.reset();
    d.resetting = "Show C";
    d.new_name = " ";
    html = dialog_html(s);
    // The mark of the current project has moved from the default row to Show <A>, whose name must
    // be escaped in the arguments too.
    EXPECT_NE(html.find("<div class=\"slash-option project-option selected\"><div class=\"project-option-row\">"
                        "<button class=\"project-switch\" data-on-click=\"switch_project\" "
                        "data-args=\"[&quot;Show &lt;A&gt;&quot;]\" aria-pressed=\"true\">"),
              std::string::npos);
    EXPECT_NE(html.find("These files look different from what Default has processed before. Create a new project to "
                        "keep its naming settings separate."),
              std::string::npos);
    EXPECT_NE(html.find("Reset Show C to defaults?"), std::string::npos);
    // A blank name disables the button here, matching create_project, which ignores such a name.
    EXPECT_NE(html.find("<button class=\"btn primary\" disabled=\"\" data-on-click=\"create_project\""),
              std::string::npos);
}

// While the list is read, the first time there is nothing to show but the note; a list already
// shown keeps every row where it was (a note above it would move the rows under the pointer).
TEST(ProjectDialogView, ALoadingListSaysSoOnlyWhileItHasNoRowsToShow) {
    AppState s = initial_state();
    // Loading with no rows yet, as on the first opening.
    s.project_dialog = ProjectDialog{.loading = true};
    std::string html = dialog_html(s);
    EXPECT_NE(html.find("<div class=\"project-list\" aria-busy=\"true\"><div class=\"summary-line\">Loading "
                        "projects…</div></div>"),
              std::string::npos)
        << html;

    // Rows are there while loading is still true: the list is being read again.
    s.project_dialog->projects = {"_default", "Show A"};
    const std::string refreshing = dialog_html(s);
    EXPECT_EQ(refreshing.find("Loading projects…"), std::string::npos) << refreshing;
    s.project_dialog->loading = false;
    std::string settled = dialog_html(s);
    // Apart from the busy mark, the rows are the same nodes at the same places.
    const std::string busy = " aria-busy=\"true\"";
    std::string without_busy = refreshing;
    // If the busy mark were missing, find would give npos and erase would throw, so this line also
    // checks that the list is marked busy while it is refreshed.
    without_busy.erase(without_busy.find(busy), busy.size());
    EXPECT_EQ(without_busy, settled);
}

// ---- the prompt after the first analysis ----

MxfFile clip_file(std::string package) {
    // For "A001" the path becomes "/media/A001V01.mxf".
    MxfFile f;
    f.path = "/media/" + package + "V01.mxf";
    // The name is moved away only here, after the path has been built from it.
    f.metadata.package_name = std::move(package);
    return f;
}

// Adds a job whose folder holds no rollback file: the read (run here at once) answers, and the
// answer is applied.
void add_job_without_history(StateCell& cell, const std::filesystem::path& folder) {
    // The receiver needs no wake-up call, because the test takes the events out itself.
    EventReceiver rx([] {});
    add_job(cell, {folder});
    // The work runs inside the call instead of on a thread, so the answers are already waiting
    // when it returns.
    start_job_runs(cell, rx.sender(), [](std::function<void()> work) { work(); });
    for (AppEvent& e : rx.take_all()) cell.write([&](AppState& s) { apply_event(s, std::move(e)); });
}

TEST_F(Projects, JobsAddedInTheDefaultProjectArmThePrompt) {
    // This folder is never created, so there is no rollback file to find in it.
    add_job_without_history(cell, dir / "none");
    EXPECT_TRUE(cell.read().prompt_project);
    // The prompt is disarmed and a project made current, so only the next job could arm it again.
    cell.write([](AppState& s) {
        s.prompt_project = false;
        s.current_project = "Show";
    });
    add_job_without_history(cell, dir / "none");
    EXPECT_FALSE(cell.read().prompt_project);
}

TEST_F(Projects, AJobAddedWhileTheRememberedProjectLoadsIsNotPromptedFor) {
    for (bool remembered : {true, false}) {
        // The job's rollback files are read before or after the database answers.
        for (bool history_read_first : {true, false}) {
            std::filesystem::remove(db_path());
            if (remembered) {
                ASSERT_TRUE(store().save("Show", with_prefix("S")));
                ASSERT_TRUE(store().set_last_project("Show"));
            }
            // A cell of its own instead of the fixture's, because every combination needs a fresh
            // start-up.
            StateCell starting{initial_state()};
            // Queued but not settled, so it is not yet known whether a project will become
            // current.
            starting.write([](AppState& s) { load_startup_project(s); });
            // A folder from the command line, added before the database answered.
            EventReceiver rx([] {});
            // The work is collected instead of run, which lets the test place its answer before or
            // after the database's.
            std::vector<std::function<void()>> reads;
            add_job(starting, {dir / "none"});
            start_job_runs(starting, rx.sender(), [&](std::function<void()> w) { reads.push_back(std::move(w)); });
            ASSERT_EQ(reads.size(), 1u);
            auto answer_read = [&] {
                reads[0]();
                for (AppEvent& e : rx.take_all()) starting.write([&](AppState& s) { apply_event(s, std::move(e)); });
            };
            if (history_read_first) answer_read();
            settle(starting);
            if (!history_read_first) answer_read();
            EXPECT_EQ(starting.read().current_project.has_value(), remembered);
            // The order of the two answers must make no difference: the prompt is armed only when
            // the database turned out to remember no project. A failure prints both flags, so "10"
            // means remembered, with the history read second.
            EXPECT_EQ(starting.read().prompt_project, !remembered) << remembered << history_read_first;
        }
    }
}

TEST_F(Projects, FinishedAnalysisOpensThePromptWithTheMediaNote) {
    struct Case {
        const char* name;
        // Absent means nothing is stored for Default; empty text asks for the signature of the
        // analysis itself, worked out below; other text is stored as it stands.
        std::optional<std::string> stored_signature;
        std::optional<std::string> other_project_signature;  // stored for "Show", not Default
        bool rollback_dialog_open;
        bool opens;
        bool mismatch;
    };
    Analysis analysis;
    analysis.files = {clip_file("A001")};
    const Case cases[] = {
        {"nothing processed before", std::nullopt, std::nullopt, false, true, false},
        {"same media as before", "", std::nullopt, false, true, false},
        {"other media than before", "B002|", std::nullopt, false, true, true},
        {"another project's media do not count", "", "B002|", false, true, false},
        {"another dialog is open", std::nullopt, std::nullopt, true, false, false},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(db_path());
        ASSERT_TRUE(store().save("Show", with_prefix("S")));
        if (c.stored_signature) {
            // Computed with the function the program itself offers, so "same media" holds whatever
            // form the signature has.
            std::string signature = c.stored_signature->empty() ? media_signature(analysis.files) : *c.stored_signature;
            ASSERT_TRUE(store().set_media_signature("_default", signature));
        }
        if (c.other_project_signature) {
            ASSERT_TRUE(store().set_media_signature("Show", *c.other_project_signature));
        }
        AppState s = initial_state();
        Job job;
        job.id = 0;
        job.folders = {"/media"};
        s.jobs.push_back(job);
        // Armed by hand; adding a job is covered by the tests above.
        s.prompt_project = true;
        if (c.rollback_dialog_open) s.rollback_dialog = RollbackDialog{};
        // The job has id 0 as well, so the finished analysis reaches it without any run behind it.
        apply_event(s, AppEvent::AnalysisDone{0, analysis});
        EXPECT_EQ(s.project_dialog.has_value(), c.opens) << c.name;
        // The dialog opens at once; its list and the note follow from the database.
        if (s.project_dialog) {
            EXPECT_TRUE(s.project_dialog->loading) << c.name;
        }
        settle(s);
        // Opening uses up the prompt. When another dialog is in the way it stays armed.
        EXPECT_EQ(s.prompt_project, !c.opens) << c.name;
        if (!s.project_dialog) continue;
        // "_default" is missing even where a signature was stored for it: a signature alone does
        // not make a project appear in the list.
        EXPECT_EQ(s.project_dialog->projects, std::vector<std::string>{"Show"}) << c.name;
        EXPECT_EQ(s.project_dialog->media_mismatch, c.mismatch) << c.name;
    }
}

}  // namespace
}  // namespace vesk
