// Processed folders and the global keys: the last project and the media signatures.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/project_database/memory_store.h"
#include "tests/core/project_database/memory_test_support.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Checks the folder lists and the app-wide keys of a MemoryStore against a real database file.
// Each test runs on its own fixture, whose SetUp opens a store in a new temporary folder, so no
// test sees rows of another. The tests write through the store and read back through it; one also
// reads the table over a raw connection to see the exact keys. The store is declared after the
// folder and so is destroyed first, before its folder goes.
class AppStateOperations : public ::testing::Test {
protected:
    void SetUp() override {
        auto opened = MemoryStore::open_at(dir_ / "vesk.db");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so store() is not called
        // on an empty optional.
        ASSERT_TRUE(opened) << opened.error().display();
        store_.emplace(std::move(*opened));
    }
    MemoryStore& store() { return *store_; }
    std::vector<fs::path> folders(std::string_view project) {
        auto list = store().list_folders(project).value();
        // Sorted so that the comparisons do not depend on the order in which the store lists
        // folders.
        std::sort(list.begin(), list.end());
        return list;
    }

    TempDir dir_;
    std::optional<MemoryStore> store_;
};

TEST_F(AppStateOperations, FoldersAreRecordedOncePerProject) {
    EXPECT_TRUE(folders("Show").empty());
    ASSERT_TRUE(store().record_folder("Show", "/media/card 1"));
    ASSERT_TRUE(store().record_folder("Show", "/media/card 1"));
    // The quote would end a string literal if the path were pasted into the SQL text; it has to
    // come back unchanged.
    ASSERT_TRUE(store().record_folder("Show", "/media/Ünïcode'; DROP TABLE projects;--"));
    // The same path under a second project is a separate record: duplicates are judged by project
    // and path together.
    ASSERT_TRUE(store().record_folder("Other", "/media/card 1"));
    EXPECT_EQ(folders("Show"), (std::vector<fs::path>{"/media/card 1", "/media/Ünïcode'; DROP TABLE projects;--"}));
    EXPECT_EQ(folders("Other"), std::vector<fs::path>{"/media/card 1"});
    EXPECT_TRUE(store().list_projects());  // the table is still there
}

TEST_F(AppStateOperations, FolderBytesThatAreNotUtf8AreReplaced) {
    // E9 begins a three-byte sequence that the slash breaks off, and FF never occurs in UTF-8.
    // Each becomes U+FFFD, the bytes EF BF BD.
    ASSERT_TRUE(store().record_folder("Show", fs::path("/media/caf\xE9/A\xFF")));
    EXPECT_EQ(folders("Show"), std::vector<fs::path>{"/media/caf\xEF\xBF\xBD/A\xEF\xBF\xBD"});
}

TEST_F(AppStateOperations, LastProjectIsSetReplacedAndCleared) {
    EXPECT_EQ(store().last_project().value(), std::nullopt);
    ASSERT_TRUE(store().set_last_project("First"));
    ASSERT_TRUE(store().set_last_project("Second"));
    EXPECT_EQ(store().last_project().value(), "Second");
    ASSERT_TRUE(store().set_last_project(std::nullopt));
    EXPECT_EQ(store().last_project().value(), std::nullopt);
    ASSERT_TRUE(store().set_last_project(std::nullopt));  // clearing twice is fine
    ASSERT_TRUE(store().set_last_project(""));            // an empty name is still a name
    EXPECT_EQ(store().last_project().value(), "");
}

TEST_F(AppStateOperations, MediaSignaturesAreKeptPerProject) {
    EXPECT_EQ(store().media_signature("_default").value(), std::nullopt);
    ASSERT_TRUE(store().set_media_signature("_default", "A001,B002|A,B"));
    ASSERT_TRUE(store().set_media_signature("Show", "|"));
    ASSERT_TRUE(store().set_media_signature("Show", "C003|C"));
    EXPECT_EQ(store().media_signature("_default").value(), "A001,B002|A,B");
    EXPECT_EQ(store().media_signature("Show").value(), "C003|C");
    // The signature keys live beside "last_project" without touching it.
    EXPECT_EQ(store().last_project().value(), std::nullopt);
    test::RawDb raw(dir_ / "vesk.db");
    // Two writes for Show left one row, and no last_project row exists. "S" (0x53) sorts before
    // "_" (0x5F) in SQLite's default byte order.
    EXPECT_EQ(raw.rows("SELECT key FROM app_state ORDER BY key"),
              (std::vector<std::string>{"media_signature:Show", "media_signature:_default"}));
}

// A project named like the key of the last project does not collide with it.
TEST_F(AppStateOperations, ProjectNamedLikeAKeyStaysSeparate) {
    ASSERT_TRUE(store().set_last_project("Show"));
    // The stored key is "media_signature:last_project", so the prefix keeps it apart from the
    // plain "last_project" key.
    ASSERT_TRUE(store().set_media_signature("last_project", "sig"));
    EXPECT_EQ(store().last_project().value(), "Show");
    EXPECT_EQ(store().media_signature("last_project").value(), "sig");
}

}  // namespace
}  // namespace vesk
