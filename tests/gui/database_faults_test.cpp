// The project database locked by another process for longer than the busy wait, or damaged on
// disk: every application step that uses it goes on with what it has (the built-in settings,
// an empty project list, nothing remembered), says nothing, and neither crashes nor hangs.
//
// A locked case waits out the five-second busy wait once, so each is its own test case (CTest
// runs them side by side); steps that would open the database twice are run under the lock
// that blocks only the step that waits.
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/memory/memory_store.h"
#include "gui/app/plan_view.h"
#include "gui/app/processing.h"
#include "gui/app/project_dialog.h"
#include "gui/app/projects.h"
#include "gui/app/reducer.h"
#include "tests/core/memory/damaged_database.h"
#include "tests/core/memory/other_process_lock.h"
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
    f.path = "/media/CARD/CLIPV01.0000AAAA.mxf";
    f.file_name = f.path.filename().string();
    f.metadata.package_name = "CLIP";
    return f;
}

class DatabaseFaults : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("VESK_MEMORY_DB", db().c_str(), 1); }

public:  // the locked cases' steps use these
    fs::path db() const { return dir / "vesk.db"; }

    // A database as a show leaves it: the default project, "Show" (the last one used), a folder
    // and a media signature that differs from clip_file()'s. The store is closed again.
    void remember_a_show() {
        auto store = MemoryStore::open_at(db());
        ASSERT_TRUE(store) << store.error().display();
        ASSERT_TRUE(store->save("_default", stored_settings("D")));
        ASSERT_TRUE(store->save("Show", stored_settings("S")));
        ASSERT_TRUE(store->record_folder("Show", "/media/show"));
        ASSERT_TRUE(store->set_last_project("Show"));
        ASSERT_TRUE(store->set_media_signature("_default", "LoRes|A,B,C"));
    }

    // A job whose run has just finished (no analysis: only the folder is remembered).
    AppState state_with_finished_job() {
        AppState s = initial_state();
        Job job;
        job.id = 5;
        job.folders = {dir / "CARD"};
        job.state = JobState::Processing{1, 1};
        s.jobs.push_back(std::move(job));
        return s;
    }

    JobEvent::ProcessingDone finished_run() {
        return {5, ExecutionReport{.rollback_path = dir / "CARD" / "rollback.vesk", .operation = Operation::Move}};
    }

    TempDir dir;
};

// ---- locked by another process ----------------------------------------------------------

struct LockedCase {
    const char* name;
    OtherProcessLock::Kind lock;
    // Runs the step under the lock and checks what the application shows.
    std::function<void(DatabaseFaults&)> step;
    // After the lock is gone: what the database holds (the step changed nothing).
    std::function<void(MemoryStore&)> afterwards;
};

void PrintTo(const LockedCase& c, std::ostream* os) { *os << c.name; }

class LockedDatabase : public DatabaseFaults, public ::testing::WithParamInterface<LockedCase> {};

const LockedCase locked_cases[] = {
    {"StartUp", OtherProcessLock::Kind::Exclusive,
     [](DatabaseFaults&) {
         AppState s = initial_state();
         load_startup_project(s);
         EXPECT_FALSE(s.current_project);
         EXPECT_EQ(s.settings, initial_state().settings);  // the built-in settings
     },
     nullptr},
    {"PersistSettings", OtherProcessLock::Kind::Exclusive,
     [](DatabaseFaults&) {
         AppState s = initial_state();
         s.settings.prefix = "edited";
         persist_settings(s);
         EXPECT_EQ(s.settings.prefix, "edited");
     },
     [](MemoryStore& store) { EXPECT_EQ(store.get("_default").value()->prefix, "D"); }},
    {"ProjectListInThePrompt", OtherProcessLock::Kind::Exclusive,
     [](DatabaseFaults&) {
         AppState s = initial_state();
         s.prompt_project = true;
         offer_project_prompt(s, [] { return false; });
         ASSERT_TRUE(s.project_dialog);
         EXPECT_TRUE(s.project_dialog->projects.empty());
         EXPECT_FALSE(s.prompt_project);
     },
     nullptr},
    {"DefaultMediaMismatch", OtherProcessLock::Kind::Exclusive,
     [](DatabaseFaults&) { EXPECT_FALSE(default_media_mismatch({clip_file()})); }, nullptr},
    {"RecordFolderAfterProcessing", OtherProcessLock::Kind::Exclusive,
     [](DatabaseFaults& t) {
         AppState s = t.state_with_finished_job();
         JobEvent::ProcessingDone done = t.finished_run();
         apply_processing_done(s, done);
         EXPECT_EQ(s.jobs[0].state, JobState(JobState::Done{}));
         ASSERT_TRUE(s.jobs[0].report);
         EXPECT_EQ(s.jobs[0].report->rollback_path, t.dir / "CARD" / "rollback.vesk");
     },
     [](MemoryStore& store) { EXPECT_TRUE(store.list_folders("_default").value().empty()); }},
    // Reading goes on under a writer's lock, so the project's settings still load; only
    // remembering it as the last project waits and fails.
    {"SwitchProject", OtherProcessLock::Kind::Writing,
     [](DatabaseFaults&) {
         StateCell cell{initial_state()};
         open_project_dialog(cell);
         ASSERT_TRUE(cell.read().project_dialog);
         EXPECT_EQ(cell.read().project_dialog->projects, (std::vector<std::string>{"_default", "Show"}));
         switch_project(cell, "Show");
         EXPECT_FALSE(cell.read().project_dialog);
         EXPECT_EQ(cell.read().current_project, "Show");
         EXPECT_EQ(cell.read().settings.prefix, "S");
     },
     [](MemoryStore& store) { EXPECT_EQ(store.last_project().value(), "Show"); }},
};

TEST_P(LockedDatabase, TheStepGoesOnWithoutTheDatabase) {
    const LockedCase& c = GetParam();
    remember_a_show();
    {
        OtherProcessLock lock(db(), c.lock);
        ASSERT_TRUE(lock.held());
        Watchdog watchdog;
        c.step(*this);
    }
    auto store = MemoryStore::open_at(db());
    ASSERT_TRUE(store) << store.error().display();
    if (c.afterwards) c.afterwards(*store);
}

INSTANTIATE_TEST_SUITE_P(DatabaseFaults, LockedDatabase, ::testing::ValuesIn(locked_cases),
                         [](const ::testing::TestParamInfo<LockedCase>& test_info) { return std::string(test_info.param.name); });

// ---- damaged on disk --------------------------------------------------------------------

TEST_F(DatabaseFaults, DamagedDatabaseFileEveryStepGoesOn) {
    for (Damage damage : test::all_damages) {
        SCOPED_TRACE(test::damage_name(damage));
        test::write_damaged_database(db(), damage);
        Watchdog watchdog;

        // Start-up: whatever can still be read, else the built-in settings and no project.
        AppState s = initial_state();
        load_startup_project(s);
        EXPECT_TRUE(s.settings.prefix.empty() || s.settings.prefix == "stored") << s.settings.prefix;
        EXPECT_TRUE(!s.current_project || *s.current_project == "Show 3");

        s.settings.prefix = "edited";
        persist_settings(s);
        EXPECT_EQ(s.settings.prefix, "edited");

        StateCell cell{std::move(s)};
        open_project_dialog(cell);
        ASSERT_TRUE(cell.read().project_dialog);
        switch_project(cell, "Other");
        EXPECT_EQ(cell.read().current_project, "Other");
        EXPECT_FALSE(cell.read().project_dialog);

        AppState prompted = initial_state();
        prompted.prompt_project = true;
        offer_project_prompt(prompted, [] { return default_media_mismatch({clip_file()}); });
        EXPECT_TRUE(prompted.project_dialog);

        AppState finished = state_with_finished_job();
        JobEvent::ProcessingDone done = finished_run();
        apply_processing_done(finished, done);
        EXPECT_EQ(finished.jobs[0].state, JobState(JobState::Done{}));
    }
}

}  // namespace
}  // namespace vesk
