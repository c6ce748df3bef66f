// The project database locked by another process beyond the busy wait, and damaged files:
// every operation ends with a Database error (or, where the damage spares what it reads, a
// value), and nothing crashes. Each locked case waits out the five seconds once.
#include <gtest/gtest.h>

#include <string>

#include "core/project_database/memory_store.h"
#include "tests/core/project_database/damaged_database.h"
#include "tests/core/project_database/memory_test_support.h"
#include "tests/core/project_database/other_process_lock.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

using test::Damage;
using test::OtherProcessLock;
using test::TempDir;

constexpr const char* locked_text = "Project memory database error: database is locked";

void make_database(const std::filesystem::path& path) {
    auto store = MemoryStore::open_at(path);
    ASSERT_TRUE(store) << store.error().display();
    ASSERT_TRUE(store->save("Show", ProjectSettings::defaults()));
}

TEST(DatabaseFaults, ExclusiveLockOfAnotherProcessFailsTheOpen) {
    TempDir dir;
    make_database(dir / "vesk.db");
    OtherProcessLock lock(dir / "vesk.db", OtherProcessLock::Kind::Exclusive);
    ASSERT_TRUE(lock.held());
    auto store = MemoryStore::open_at(dir / "vesk.db");
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().display(), locked_text);
}

TEST(DatabaseFaults, WriteLockOfAnotherProcessFailsWritesOnly) {
    TempDir dir;
    make_database(dir / "vesk.db");
    OtherProcessLock lock(dir / "vesk.db", OtherProcessLock::Kind::Writing);
    ASSERT_TRUE(lock.held());
    auto store = MemoryStore::open_at(dir / "vesk.db");
    ASSERT_TRUE(store) << store.error().display();
    EXPECT_EQ(store->list_projects().value(), std::vector<std::string>{"Show"});
    EXPECT_FALSE(store->last_project().value());  // the other process's write is not seen
    auto saved = store->save("Other", ProjectSettings::defaults());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().display(), locked_text);
}

// Whatever the damage, an operation gives a value or a Database error; the open itself may
// succeed when the first page survived.
TEST(DatabaseFaults, DamagedFileGivesDatabaseErrorsNeverACrash) {
    for (Damage damage : test::all_damages) {
        SCOPED_TRACE(test::damage_name(damage));
        TempDir dir;
        const auto path = dir / "vesk.db";
        test::write_damaged_database(path, damage);
        auto store = MemoryStore::open_at(path);
        if (!store) {
            EXPECT_EQ(store.error().kind(), ErrorKind::Database) << store.error().display();
            continue;
        }
        auto expect_database_error = [](const auto& result) {
            if (!result) {
                EXPECT_EQ(result.error().kind(), ErrorKind::Database) << result.error().display();
            }
        };
        expect_database_error(store->get("_default"));
        expect_database_error(store->get("Show 3"));
        expect_database_error(store->list_projects());
        expect_database_error(store->list_folders("Show 3"));
        expect_database_error(store->last_project());
        expect_database_error(store->media_signature("_default"));
        expect_database_error(store->save("New", ProjectSettings::defaults()));
        expect_database_error(store->record_folder("New", "/media/new"));
        expect_database_error(store->set_last_project("New"));
        expect_database_error(store->rename("Show 4", "Show four"));
        expect_database_error(store->reset("Show 5"));
        expect_database_error(store->delete_project("Show 6"));
    }
}

// Each kind of damage really is damage: the open or a read of the stored rows fails. (Without
// this the test above could pass on files SQLite quietly reads.)
TEST(DatabaseFaults, EveryDamageMakesTheStoredRowsUnreadable) {
    for (Damage damage : test::all_damages) {
        SCOPED_TRACE(test::damage_name(damage));
        TempDir dir;
        const auto path = dir / "vesk.db";
        test::write_damaged_database(path, damage);
        auto store = MemoryStore::open_at(path);
        if (!store) continue;
        auto projects = store->list_projects();
        auto folders = store->list_folders("Show 39");
        const bool all_read = projects && projects->size() == 41 && folders && folders->size() == 1;
        EXPECT_FALSE(all_read);
    }
}

}  // namespace
}  // namespace vesk
