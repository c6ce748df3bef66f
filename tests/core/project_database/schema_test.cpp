// The schema created on open and the upgrade of databases written by earlier versions.
#include <gtest/gtest.h>

#include "core/project_database/memory_store.h"
#include "tests/core/project_database/memory_test_support.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::RawDb;
using test::TempDir;

const std::vector<std::string> all_columns = {
    "project",    "mode",          "pattern",          "prefix",       "res_marker",
    "in_place",   "operation",     "slash_mode",       "slash_separator", "convention",
    "slash_remembered", "audio_labels", "audio_camera_keys", "use_audio_labels"};

// The "projects" table as the first version wrote it.
void create_nine_column_table(RawDb& raw) {
    raw.exec("CREATE TABLE projects (project TEXT PRIMARY KEY, mode TEXT NOT NULL, "
             "pattern TEXT NOT NULL, prefix TEXT NOT NULL, res_marker INTEGER NOT NULL, "
             "in_place INTEGER NOT NULL, operation TEXT NOT NULL, slash_mode TEXT NOT NULL, "
             "slash_separator TEXT NOT NULL)");
}

TEST(Schema, FreshDatabaseHasEveryTableAndColumn) {
    TempDir dir;
    ASSERT_TRUE(MemoryStore::open_at(dir / "vesk.db"));
    RawDb raw(dir / "vesk.db");
    EXPECT_EQ(raw.columns_of("projects"), all_columns);
    EXPECT_EQ(raw.columns_of("project_folders"), (std::vector<std::string>{"project", "folder"}));
    EXPECT_EQ(raw.columns_of("app_state"), (std::vector<std::string>{"key", "value"}));
    EXPECT_EQ(raw.rows("SELECT tbl_name FROM sqlite_master WHERE name = 'idx_project_folders_project'"),
              std::vector<std::string>{"project_folders"});
    // The added flags default to 0 for rows written without them.
    EXPECT_EQ(raw.rows("SELECT name, \"notnull\", dflt_value FROM pragma_table_info('projects') "
                       "WHERE name IN ('slash_remembered', 'use_audio_labels')"),
              (std::vector<std::string>{"slash_remembered|1|0", "use_audio_labels|1|0"}));
}

TEST(Schema, NineColumnTableGainsTheColumnsInOrderAndKeepsItsRows) {
    TempDir dir;
    const fs::path path = dir / "vesk.db";
    {
        RawDb raw(path);
        create_nine_column_table(raw);
        raw.exec("INSERT INTO projects VALUES ('Show', 'variables', '{prefix}_{track}', 'AB', 0, 1, "
                 "'move', 'left', '+')");
    }
    ASSERT_TRUE(MemoryStore::open_at(path));
    std::string before;
    {
        RawDb raw(path);
        EXPECT_EQ(raw.columns_of("projects"), all_columns);
        before = raw.rows("SELECT sql FROM sqlite_master WHERE name = 'projects'").at(0);
    }

    auto store = MemoryStore::open_at(path);  // a second open has nothing left to do
    ASSERT_TRUE(store);
    RawDb raw(path);
    EXPECT_EQ(raw.rows("SELECT sql FROM sqlite_master WHERE name = 'projects'").at(0), before);

    auto settings = store->get("Show");
    ASSERT_TRUE(settings && *settings);
    ProjectSettings expected = ProjectSettings::defaults();
    expected.mode = NamingMode::Variables;
    expected.pattern = "{prefix}_{track}";
    expected.prefix = "AB";
    expected.res_marker = false;
    expected.operation = Operation::Move;
    expected.slash_mode = SlashMode::Left;
    expected.slash_separator = "+";
    EXPECT_EQ(**settings, expected);  // NULL JSON columns read as empty, new flags as clear
}

// An upgrade interrupted after some columns were added resumes at the first missing one.
TEST(Schema, PartlyMigratedTableIsCompleted) {
    TempDir dir;
    const fs::path path = dir / "vesk.db";
    {
        RawDb raw(path);
        create_nine_column_table(raw);
        raw.exec("ALTER TABLE projects ADD COLUMN convention TEXT");
        raw.exec("ALTER TABLE projects ADD COLUMN slash_remembered INTEGER NOT NULL DEFAULT 0");
    }
    ASSERT_TRUE(MemoryStore::open_at(path));
    RawDb raw(path);
    EXPECT_EQ(raw.columns_of("projects"), all_columns);
}

TEST(Schema, FailingMigrationFailsTheOpen) {
    TempDir dir;
    const fs::path path = dir / "vesk.db";
    {
        // A view named "projects": the schema's CREATE TABLE IF NOT EXISTS passes, but no
        // column can be added to it.
        RawDb raw(path);
        raw.exec("CREATE VIEW projects AS SELECT 1 AS project");
    }
    auto store = MemoryStore::open_at(path);
    ASSERT_FALSE(store);
    EXPECT_EQ(store.error().kind(), ErrorKind::Database);
    EXPECT_NE(store.error().display().find("Project memory database error: "), std::string::npos);
}

}  // namespace
}  // namespace vesk
