#include "core/project_database/memory_store.h"

#include <sqlite3.h>
#include <stdio.h>  // renameat2
#include <fcntl.h>  // AT_FDCWD

#include <cerrno>
#include <cstdlib>
#include <set>
#include <utility>

#include "core/project_database/sqlite_statement.h"

namespace vesk {

namespace {

constexpr int busy_timeout_ms = 5000;

// The first nine columns of "projects" are the original table; later columns arrive by
// migration so that databases written by earlier versions keep working.
constexpr const char* schema_batch = R"sql(
CREATE TABLE IF NOT EXISTS projects (
    project TEXT PRIMARY KEY,
    mode TEXT NOT NULL,
    pattern TEXT NOT NULL,
    prefix TEXT NOT NULL,
    res_marker INTEGER NOT NULL,
    in_place INTEGER NOT NULL,
    operation TEXT NOT NULL,
    slash_mode TEXT NOT NULL,
    slash_separator TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS project_folders (
    project TEXT NOT NULL,
    folder TEXT NOT NULL,
    PRIMARY KEY (project, folder)
);
CREATE INDEX IF NOT EXISTS idx_project_folders_project ON project_folders(project);
CREATE TABLE IF NOT EXISTS app_state (
    key TEXT PRIMARY KEY,
    value TEXT
);
)sql";

struct Migration {
    const char* column;
    const char* statement;
};

// In this order. There is no version number: a missing column is the migration still to do,
// so an interrupted upgrade resumes at the first column that is not there yet.
constexpr Migration migrations[] = {
    {"convention", "ALTER TABLE projects ADD COLUMN convention TEXT;"},
    {"slash_remembered", "ALTER TABLE projects ADD COLUMN slash_remembered INTEGER NOT NULL DEFAULT 0;"},
    {"audio_labels", "ALTER TABLE projects ADD COLUMN audio_labels TEXT;"},
    {"audio_camera_keys", "ALTER TABLE projects ADD COLUMN audio_camera_keys TEXT;"},
    {"use_audio_labels", "ALTER TABLE projects ADD COLUMN use_audio_labels INTEGER NOT NULL DEFAULT 0;"},
};

// URI file names are enabled on the connection, so a relative path that happens to begin with
// "file:" would be read as a URI (its query could select an in-memory database or another
// VFS), and ":memory:" would not be a file at all. Anchoring relative paths at "./" names the
// same file and keeps SQLite from interpreting it; absolute paths are never interpreted.
std::string sqlite_file_name(const std::filesystem::path& path) {
    if (path.is_absolute()) return path.string();
    return "./" + path.string();
}

// Moves the database of earlier versions to `target`, once: the most recent older place that
// holds one. Never replaces a file that appeared at the target meanwhile. Every failure is
// ignored: a fresh database is created.
void move_older_database(const std::filesystem::path& target) {
    std::error_code ec;
    for (const auto& older : older_database_paths()) {
        if (!std::filesystem::exists(older, ec)) continue;
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
        if (renameat2(AT_FDCWD, older.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return;
        // Some file systems cannot rename without replacing; the target was absent a moment ago.
        if (errno == EINVAL || errno == ENOSYS) std::filesystem::rename(older, target, ec);
        return;
    }
}

}  // namespace

Result<MemoryStore> MemoryStore::open() {
    const std::filesystem::path path = database_path();
    std::error_code ec;
    const bool missing = !std::filesystem::exists(path, ec) && !ec;
    if (!std::getenv("VESK_MEMORY_DB") && missing) move_older_database(path);
    if (path.has_parent_path()) {
        std::filesystem::create_directories(path.parent_path(), ec);
        if (ec) return fail(Error::io(ec, path.parent_path()));
    }
    return open_at(path);
}

Result<MemoryStore> MemoryStore::open_at(const std::filesystem::path& path) {
    constexpr int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(sqlite_file_name(path).c_str(), &db, flags, nullptr);
    MemoryStore store(db);  // owns the handle from here on, so every failure closes it
    if (rc != SQLITE_OK) return fail(sqlite::last_error(db));
    sqlite3_busy_timeout(db, busy_timeout_ms);
    VESK_TRY_VOID(store.create_schema());
    VESK_TRY_VOID(store.migrate());
    return store;
}

MemoryStore::MemoryStore(MemoryStore&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

MemoryStore& MemoryStore::operator=(MemoryStore&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

MemoryStore::~MemoryStore() { sqlite3_close_v2(db_); }

Result<void> MemoryStore::create_schema() { return sqlite::execute(db_, schema_batch); }

Result<void> MemoryStore::migrate() {
    std::set<std::string> columns;
    {
        auto info = VESK_TRY(sqlite::Statement::prepare(db_, "PRAGMA table_info(projects)"));
        while (VESK_TRY(info.step()))
            if (auto name = info.text(1)) columns.insert(std::move(*name));
    }
    for (const Migration& m : migrations)
        if (!columns.contains(m.column)) VESK_TRY_VOID(sqlite::execute(db_, m.statement));
    return {};
}

}  // namespace vesk
