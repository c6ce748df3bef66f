// Several connections on one file: a store waits for another connection's lock and fails
// with SQLite's "database is locked" only when the lock outlasts the wait.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/project_database/memory_store.h"
#include "tests/core/project_database/memory_test_support.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

using test::RawDb;
using test::TempDir;

// Holds the lock for the whole five-second wait, so this test takes that long.
TEST(Locking, LockHeldBeyondTheWaitFailsTheOperation) {
    TempDir dir;
    auto store = MemoryStore::open_at(dir / "vesk.db");
    ASSERT_TRUE(store);
    RawDb other(dir / "vesk.db");
    other.exec("BEGIN EXCLUSIVE");

    auto saved = store->save("Show", ProjectSettings::defaults());
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().display(), "Project memory database error: database is locked");

    other.exec("ROLLBACK");
    ASSERT_TRUE(store->save("Show", ProjectSettings::defaults()));  // the store is still usable
}

TEST(Locking, OperationWaitsForAShortLock) {
    TempDir dir;
    auto store = MemoryStore::open_at(dir / "vesk.db");
    ASSERT_TRUE(store);
    RawDb other(dir / "vesk.db");
    other.exec("BEGIN EXCLUSIVE");
    other.exec("INSERT INTO app_state (key, value) VALUES ('last_project', 'From other')");
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.exec("COMMIT");
    });
    auto last = store->last_project();  // blocked until the other connection commits
    release.join();
    ASSERT_TRUE(last) << last.error().display();
    EXPECT_EQ(*last, "From other");
}

}  // namespace
}  // namespace vesk
