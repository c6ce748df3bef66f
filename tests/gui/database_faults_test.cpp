// The project database locked by another process for longer than the busy wait, or damaged on
// disk. The window's steps never wait for it: each returns with its state saying "loading",
// the database worker answers later as a message, and a failure is said in words while the
// settings in use stay as they are. Steps and saves are answered in the order they were made.
//
// A locked case waits out the five-second busy wait once, so each is its own test case (CTest
// runs them side by side).
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/project_database/memory_store.h"
#include "gui/app/history.h"
#include "gui/app/plan_view.h"
#include "gui/app/processing.h"
#include "gui/app/project_dialog.h"
#include "gui/app/projects.h"
#include "gui/app/reducer.h"
#include "gui/app/project_database_worker.h"
#include "gui/components/header.h"
#include "gui/ui/render.h"
#include "tests/core/project_database/damaged_database.h"
#include "tests/core/project_database/other_process_lock.h"
#include "tests/gui/database_steps.h"
#include "tests/gui/fake_host.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::Damage;
using test::OtherProcessLock;
using test::TempDir;

// Ends the test process if a step hangs: a database step may wait five seconds, never a minute.
class Watchdog {
public:
    Watchdog() { ::alarm(60); }
    ~Watchdog() { ::alarm(0); }
};

ProjectSettings stored_settings(std::string prefix) {
    ProjectSettings p = ProjectSettings::defaults();
    p.prefix = std::move(prefix);
    p.operation = Operation::Move;
    return p;
}

MxfFile clip_file() {
    MxfFile f;
    f.path = "/media/CARD/A001C003_240314_R1AB.V01.5A3C1B2D.mxf";
    f.file_name = f.path.filename().string();
    f.metadata.package_name = "A001C003_240314_R1AB";
    return f;
}

const std::string kLocked = "Project memory database error: database is locked";

class DatabaseFaults : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("VESK_MEMORY_DB", db().c_str(), 1); }
    void TearDown() override { project_database().stop(); }

public:  // the locked cases' steps use these
    fs::path db() const { return dir / "vesk.db"; }

    // A database as a show leaves it: the default project, "Show" (the last one used) with a
    // folder, and a media signature that differs from clip_file()'s. The store is closed again.
    void remember_a_show() {
        auto store = MemoryStore::open_at(db());
        ASSERT_TRUE(store) << store.error().display();
        ASSERT_TRUE(store->save("_default", stored_settings("D")));
        ASSERT_TRUE(store->save("Show", stored_settings("S")));
        ASSERT_TRUE(store->record_folder("Show", dir / "show"));
        ASSERT_TRUE(store->set_last_project("Show"));
        ASSERT_TRUE(store->set_media_signature("_default", "LoRes|A,B,C"));
    }

    MemoryStore store() const { return std::move(MemoryStore::open_at(db()).value()); }

    // A job whose run has just finished, with its analysis.
    AppState state_with_finished_job() {
        AppState s = initial_state();
        Job job;
        job.id = 5;
        job.folders = {dir / "CARD"};
        job.state = JobState::Processing{1, 1};
        job.analysis = Analysis{};
        job.analysis->files = {clip_file()};
        s.jobs.push_back(std::move(job));
        return s;
    }

    AppEvent::ProcessingDone finished_run() {
        return {5, ExecutionReport{.rollback_path = dir / "CARD" / "rollback.vesk", .operation = Operation::Move}};
    }

    // Hands the steps the state asks for to the worker, as the window's event handler does.
    void post_steps(StateCell& cell) { post_database_steps(cell, answers.sender()); }

    TempDir dir;
    EventReceiver answers{[] {}};
};

// ---- locked by another process ----------------------------------------------------------

struct LockedCase {
    const char* name;
    // The window's step, taken while another process holds the database.
    std::function<void(DatabaseFaults&, StateCell&)> step;
    // What the state says at once: the load is under way.
    std::function<bool(const AppState&)> loading;
    // The answer after the busy wait: the failure said in words, the settings in use kept.
    std::function<void(DatabaseFaults&, const AppState&)> failed;
    // The answer when the other process lets go before the busy wait ends.
    std::function<void(DatabaseFaults&, const AppState&)> loaded;
};

struct LockedRun {
    LockedCase step;
    bool let_go;  // the other process ends while the step waits
};

void PrintTo(const LockedRun& c, std::ostream* os) { *os << c.step.name << (c.let_go ? " let go" : " held"); }

std::string status(const AppState& s) { return project_status(s).value_or(""); }

// The inline thread starter: the history's file reading runs on the database worker's thread.
void run_here(std::function<void()> work) { work(); }

const LockedCase locked_cases[] = {
    {"StartUp", [](DatabaseFaults&, StateCell& cell) { cell.write([](AppState& s) { load_startup_project(s); }); },
     [](const AppState& s) { return status(s) == "Loading project settings…" && !s.current_project; },
     [](DatabaseFaults&, const AppState& s) {
         EXPECT_EQ(status(s), "Could not load the remembered settings: " + kLocked +
                                  ". Changes are not saved to Default until they load: choose it again to retry.");
         EXPECT_FALSE(s.current_project);
         EXPECT_EQ(s.settings, initial_state().settings);  // the built-in settings
     },
     [](DatabaseFaults&, const AppState& s) {
         EXPECT_EQ(status(s), "");
         EXPECT_EQ(s.current_project, "Show");
         EXPECT_EQ(s.settings.prefix, "S");
     }},
    {"SwitchProject",
     [](DatabaseFaults&, StateCell& cell) {
         cell.write([](AppState& s) { s.project_dialog = ProjectDialog{}; });
         switch_project(cell, "Show");
     },
     [](const AppState& s) {
         return !s.project_dialog && s.current_project == "Show" && status(s) == "Loading project settings…" &&
                s.settings.prefix.empty();
     },
     [](DatabaseFaults& t, const AppState& s) {
         EXPECT_TRUE(status(s).starts_with("Could not load the settings of Show: " + kLocked)) << status(s);
         EXPECT_EQ(s.current_project, "Show");
         EXPECT_EQ(s.settings.prefix, "");
         EXPECT_EQ(t.store().last_project().value(), "Show");  // as it was
     },
     [](DatabaseFaults& t, const AppState& s) {
         EXPECT_EQ(status(s), "");
         EXPECT_EQ(s.settings.prefix, "S");
         EXPECT_EQ(s.settings.operation, Operation::Move);
         EXPECT_EQ(t.store().last_project().value(), "Show");
     }},
    {"ProjectDialog", [](DatabaseFaults&, StateCell& cell) { open_project_dialog(cell); },
     [](const AppState& s) { return s.project_dialog && s.project_dialog->loading && s.project_dialog->projects.empty(); },
     [](DatabaseFaults&, const AppState& s) {
         ASSERT_TRUE(s.project_dialog);
         EXPECT_FALSE(s.project_dialog->loading);
         EXPECT_EQ(s.database_error, "Could not read the projects: " + kLocked);
     },
     [](DatabaseFaults&, const AppState& s) {
         ASSERT_TRUE(s.project_dialog);
         EXPECT_EQ(s.project_dialog->projects, (std::vector<std::string>{"_default", "Show"}));
         EXPECT_FALSE(s.database_error);
     }},
    {"HistoryOpen",
     [](DatabaseFaults& t, StateCell& cell) {
         cell.write([](AppState& s) { s.current_project = "Show"; });
         load_history_when_needed(cell, t.answers.sender(), true, run_here);
     },
     [](const AppState& s) { return s.history_loading && !s.project_history; },
     [](DatabaseFaults&, const AppState& s) {
         EXPECT_FALSE(s.history_loading);
         ASSERT_TRUE(s.project_history);
         EXPECT_EQ(s.project_history->error, "Could not read the folders of Show: " + kLocked);
     },
     [](DatabaseFaults&, const AppState& s) {
         ASSERT_TRUE(s.project_history);
         EXPECT_FALSE(s.project_history->error);
         EXPECT_TRUE(s.project_history->entries.empty());  // the folder holds no rollback file
     }},
    {"PromptAfterAnalysis",
     [](DatabaseFaults&, StateCell& cell) {
         cell.write([](AppState& s) {
             s.prompt_project = true;
             offer_project_prompt(s, [] { return media_signature({clip_file()}); });
         });
     },
     [](const AppState& s) { return s.project_dialog && s.project_dialog->loading && !s.prompt_project; },
     [](DatabaseFaults&, const AppState& s) {
         ASSERT_TRUE(s.project_dialog);
         EXPECT_FALSE(s.project_dialog->media_mismatch);
         EXPECT_EQ(s.database_error, "Could not read the projects: " + kLocked);
     },
     [](DatabaseFaults&, const AppState& s) {
         ASSERT_TRUE(s.project_dialog);
         EXPECT_EQ(s.project_dialog->projects, (std::vector<std::string>{"_default", "Show"}));
         EXPECT_TRUE(s.project_dialog->media_mismatch);
     }},
    {"RememberTheRun",
     [](DatabaseFaults& t, StateCell& cell) {
         cell.write([&](AppState& s) {
             s = t.state_with_finished_job();
             AppEvent::ProcessingDone done = t.finished_run();
             apply_processing_done(s, done);
         });
     },
     // The job is done at once; remembering it is the worker's.
     [](const AppState& s) { return s.jobs[0].state == JobState(JobState::Done{}) && s.jobs[0].report && !s.database_error; },
     [](DatabaseFaults& t, const AppState& s) {
         EXPECT_EQ(s.database_error, "Could not remember the run for Default: " + kLocked);
         EXPECT_TRUE(t.store().list_folders("_default").value().empty());
     },
     [](DatabaseFaults& t, const AppState&) {
         EXPECT_EQ(t.store().list_folders("_default").value(), std::vector<fs::path>{t.dir / "CARD"});
         EXPECT_EQ(t.store().media_signature("_default").value(), media_signature({clip_file()}));
     }},
};

std::vector<LockedRun> locked_runs() {
    std::vector<LockedRun> runs;
    for (const LockedCase& c : locked_cases) {
        runs.push_back({c, false});
        runs.push_back({c, true});
    }
    return runs;
}

class LockedDatabase : public DatabaseFaults, public ::testing::WithParamInterface<LockedRun> {};

TEST_P(LockedDatabase, TheStepReturnsLoadingAndTheAnswerComesAsAMessage) {
    const LockedRun& run = GetParam();
    remember_a_show();
    std::optional<OtherProcessLock> lock;
    lock.emplace(db(), OtherProcessLock::Kind::Exclusive);
    ASSERT_TRUE(lock->held());
    // Started after the other process was forked, with no connection of its own open.
    project_database().start_worker();
    Watchdog watchdog;
    StateCell cell{initial_state()};

    run.step.step(*this, cell);
    post_steps(cell);
    // Back on the window's thread while the worker still waits for the lock: nothing answered.
    EXPECT_TRUE(answers.take_all().empty());
    EXPECT_TRUE(run.step.loading(cell.read())) << status(cell.read());

    if (run.let_go) lock.reset();
    project_database().flush();  // every step has run and answered
    lock.reset();
    for (AppEvent& event : answers.take_all()) cell.write([&](AppState& s) { apply_event(s, std::move(event)); });
    if (run.let_go) {
        run.step.loaded(*this, cell.read());
    } else {
        run.step.failed(*this, cell.read());
    }
}

INSTANTIATE_TEST_SUITE_P(DatabaseFaults, LockedDatabase, ::testing::ValuesIn(locked_runs()),
                         [](const ::testing::TestParamInfo<LockedRun>& test_info) {
                             return std::string(test_info.param.step.name) + (test_info.param.let_go ? "LetGo" : "Held");
                         });

// The window's own loop: a project switch clicked in the page returns while the database is
// held, the header says the settings are loading, and they arrive as a message.
TEST_F(DatabaseFaults, ASwitchInTheWindowReturnsAndItsSettingsArriveLater) {
    remember_a_show();
    std::optional<OtherProcessLock> lock;
    lock.emplace(db(), OtherProcessLock::Kind::Exclusive);
    ASSERT_TRUE(lock->held());
    project_database().start_worker();
    Watchdog watchdog;
    test::FakeHost host;
    page::AppPage page(host, test::quiet_page());
    page.on_message(R"({"event":"ready"})");
    page.on_message(R"({"event":"click","action":"switch_project","args":["Show"]})");
    EXPECT_EQ(page.state().current_project, "Show");
    EXPECT_EQ(project_status(page.state()), "Loading project settings…");
    host.run_until_quiet();
    EXPECT_NE(ui::render_html(components::header_view(page.state())).find("Loading project settings…"),
              std::string::npos);
    lock.reset();
    ASSERT_TRUE(host.run_until([&] { return !page.state().project_change; }));
    EXPECT_EQ(page.state().settings.prefix, "S");
    EXPECT_FALSE(project_status(page.state()));
}

// A settings change saves behind the typing; a save the held database refuses is said until a
// later one is written.
TEST_F(DatabaseFaults, ASaveThatCannotBeWrittenIsSaidInTheWindow) {
    remember_a_show();
    std::optional<OtherProcessLock> lock;
    lock.emplace(db(), OtherProcessLock::Kind::Exclusive);
    ASSERT_TRUE(lock->held());
    project_database().start_worker();
    Watchdog watchdog;
    test::FakeHost host;
    page::AppPage page(host, test::quiet_page());
    page.on_message(R"({"event":"input","action":"set_prefix","value":"EP101"})");
    EXPECT_EQ(page.state().settings.prefix, "EP101");
    EXPECT_FALSE(page.state().database_error);
    ASSERT_TRUE(host.run_until([&] { return page.state().database_error.has_value(); }));
    EXPECT_EQ(page.state().database_error, "Could not save the settings of Default: " + kLocked);
    EXPECT_EQ(project_status(page.state()), page.state().database_error);

    // Once the other process lets go, the next save is written and the note goes.
    lock.reset();
    page.on_message(R"({"event":"input","action":"set_prefix","value":"EP102"})");
    ASSERT_TRUE(host.run_until([&] { return !page.state().database_error; }));
    project_database().flush();
    EXPECT_EQ(store().get("_default").value()->prefix, "EP102");
}

// Saves and reads keep their order on the worker: a switch back to a project reads what was
// saved to it before, and a switch's late answer does not undo a newer switch.
TEST_F(DatabaseFaults, StepsAreAnsweredInOrderAndOnlyTheNewestSwitchApplies) {
    remember_a_show();
    ASSERT_TRUE(store().save("Other", stored_settings("O")));
    std::optional<OtherProcessLock> lock;
    lock.emplace(db(), OtherProcessLock::Kind::Exclusive);
    ASSERT_TRUE(lock->held());
    project_database().start_worker();
    Watchdog watchdog;

    AppState start = initial_state();
    start.current_project = "Show";
    start.settings.apply_memory(stored_settings("S"));
    StateCell cell{std::move(start)};
    // Typed while the database is held: saved behind the typing.
    cell.write([](AppState& s) {
        s.settings.prefix = "S2";
        persist_settings(s);
    });
    switch_project(cell, "Other");
    switch_project(cell, "Show");
    post_steps(cell);
    EXPECT_EQ(cell.read().current_project, "Show");
    lock.reset();

    // Each answer as it arrives: the one for "Other" comes first and changes nothing.
    std::vector<std::string> prefixes;
    ASSERT_TRUE(test::answers_until(cell, answers, [&] {
        prefixes.push_back(cell.read().settings.prefix);
        return !cell.read().project_change;
    }));
    EXPECT_EQ(cell.read().current_project, "Show");
    EXPECT_EQ(cell.read().settings.prefix, "S2");  // the read saw the save before it
    for (const std::string& p : prefixes) EXPECT_NE(p, "O");
    project_database().flush();
    EXPECT_EQ(store().last_project().value(), "Show");
    EXPECT_EQ(store().get("Show").value()->prefix, "S2");
}

// ---- damaged on disk --------------------------------------------------------------------

TEST_F(DatabaseFaults, DamagedDatabaseFileEveryStepGoesOnAndSaysWhy) {
    for (Damage damage : test::all_damages) {
        SCOPED_TRACE(test::damage_name(damage));
        test::write_damaged_database(db(), damage);
        Watchdog watchdog;

        // Start-up: whatever can still be read, else the built-in settings, no project and a
        // failure in words.
        AppState s = initial_state();
        load_startup_project(s);
        test::settle(s);
        EXPECT_TRUE(s.settings.prefix.empty() || s.settings.prefix == "stored") << s.settings.prefix;
        EXPECT_TRUE(!s.current_project || *s.current_project == "Show 3");
        if (s.settings.prefix.empty() && !s.current_project) {
            EXPECT_TRUE(status(s).starts_with("Could not load the remembered settings: ")) << status(s);
        }

        s.settings.prefix = "edited";
        persist_settings(s);
        EXPECT_EQ(s.settings.prefix, "edited");

        StateCell cell{std::move(s)};
        open_project_dialog(cell);
        test::settle(cell);
        ASSERT_TRUE(cell.read().project_dialog);
        EXPECT_FALSE(cell.read().project_dialog->loading);
        switch_project(cell, "Other");
        test::settle(cell);
        EXPECT_EQ(cell.read().current_project, "Other");
        EXPECT_FALSE(cell.read().project_dialog);

        AppState prompted = initial_state();
        prompted.prompt_project = true;
        offer_project_prompt(prompted, [] { return media_signature({clip_file()}); });
        test::settle(prompted);
        ASSERT_TRUE(prompted.project_dialog);
        EXPECT_FALSE(prompted.project_dialog->loading);

        AppState finished = state_with_finished_job();
        AppEvent::ProcessingDone done = finished_run();
        apply_processing_done(finished, done);
        test::settle(finished);
        EXPECT_EQ(finished.jobs[0].state, JobState(JobState::Done{}));
    }
}

}  // namespace
}  // namespace vesk
