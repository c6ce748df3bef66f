// Settings saves written behind the typing: a save returns while another process holds the
// database, only the newest settings of each project are written, and whoever opens the
// database afterwards (or stops the worker, as the hosts do at exit) sees every save.
#include "gui/app/project_database_worker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "tests/core/project_database/other_process_lock.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

ProjectSettings with_prefix(std::string prefix) {
    ProjectSettings p = ProjectSettings::defaults();
    p.prefix = std::move(prefix);
    return p;
}

class ProjectDatabaseWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("VESK_MEMORY_DB", db().c_str(), 1);
        // The schema exists before another process takes its lock.
        ASSERT_TRUE(MemoryStore::open_at(db()));
    }
    void TearDown() override { ::unsetenv("VESK_MEMORY_DB"); }
    std::filesystem::path db() const { return dir / "vesk.db"; }

    std::optional<std::string> stored_prefix(const std::string& project) {
        auto store = MemoryStore::open_at(db());
        if (!store) return std::nullopt;
        auto row = store->get(project);
        return row && *row ? std::optional<std::string>((*row)->prefix) : std::nullopt;
    }

    test::TempDir dir;
};

TEST_F(ProjectDatabaseWorkerTest, WithoutTheWorkerASaveIsWrittenAtOnce) {
    ProjectDatabaseWorker saves;
    saves.save("Show", with_prefix("P"));
    EXPECT_EQ(stored_prefix("Show"), "P");
}

TEST_F(ProjectDatabaseWorkerTest, SavesWhileTheDatabaseIsHeldElsewhereReturnAndTheNewestIsWrittenOnceFree) {
    ProjectDatabaseWorker saves;
    saves.start_worker();
    std::optional<test::OtherProcessLock> lock;
    lock.emplace(db(), test::OtherProcessLock::Kind::Exclusive);
    ASSERT_TRUE(lock->held());
    // Typing "SCENE" into the prefix field: five saves, each returning while the lock is held.
    std::string typed;
    for (char c : std::string("SCENE")) {
        typed += c;
        saves.save("Show", with_prefix(typed));
    }
    saves.save("Other", with_prefix("O"));
    lock.reset();  // the other process ends
    saves.flush();
    EXPECT_EQ(stored_prefix("Show"), "SCENE");
    EXPECT_EQ(stored_prefix("Other"), "O");
    // The first save may have been taken before the rest arrived; the rest were one write each
    // project at most.
    EXPECT_LE(saves.writes(), 4u);
}

TEST_F(ProjectDatabaseWorkerTest, OpeningTheDatabaseSeesEverySaveMadeBefore) {
    project_database().start_worker();
    project_database().save("Show", with_prefix("LATEST"));
    auto store = open_project_memory();
    ASSERT_TRUE(store) << store.error().display();
    auto row = store->get("Show");
    ASSERT_TRUE(row && *row);
    EXPECT_EQ((*row)->prefix, "LATEST");
    project_database().stop();
}

TEST_F(ProjectDatabaseWorkerTest, StoppingWritesWhatIsWaiting) {
    ProjectDatabaseWorker saves;
    saves.start_worker();
    saves.save("Show", with_prefix("AT EXIT"));
    saves.stop();
    EXPECT_EQ(stored_prefix("Show"), "AT EXIT");
    // Afterwards saves are written at once again.
    saves.save("Show", with_prefix("AFTER"));
    EXPECT_EQ(stored_prefix("Show"), "AFTER");
}

}  // namespace
}  // namespace vesk
