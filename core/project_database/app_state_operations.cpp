// The operations on "project_folders" and on the key/value table "app_state".
#include <sqlite3.h>

#include "core/project_database/memory_store.h"
#include "core/project_database/sqlite_statement.h"
#include "core/naming/unicode_text.h"
#include "core/utf8.h"

namespace vesk {

namespace {

using sqlite::Statement;

// The prefix keeps signatures apart from the other keys of the table: a project named
// "last_project" gets the key "media_signature:last_project" and leaves the 'last_project' row
// alone.
std::string media_signature_key(std::string_view project) {
    return "media_signature:" + std::string(project);
}

// The first column of the first row as text; nothing without a row or for a NULL value.
Result<std::optional<std::string>> single_text(Statement& stmt) {
    if (!VESK_TRY(stmt.step())) return std::optional<std::string>();
    return stmt.text(0);
}

}  // namespace

// The query has no ORDER BY, so callers must not rely on the order of the folders. A project
// without any gives an empty list, not an error.
Result<std::vector<std::filesystem::path>> MemoryStore::list_folders(std::string_view project) const {
    auto stmt = VESK_TRY(Statement::prepare(db_, "SELECT folder FROM project_folders WHERE project = ?1"));
    VESK_TRY_VOID(stmt.bind(1, project));
    std::vector<std::filesystem::path> folders;
    while (VESK_TRY(stmt.step())) folders.emplace_back(stmt.text(0).value_or(""));
    return folders;
}

// The primary key is the pair (project, folder), so OR IGNORE makes recording the same folder
// again succeed without adding a row.
Result<void> MemoryStore::record_folder(std::string_view project, const std::filesystem::path& folder) {
    auto stmt = VESK_TRY(Statement::prepare(db_,
        "INSERT OR IGNORE INTO project_folders (project, folder) VALUES (?1, ?2)"));
    VESK_TRY_VOID(stmt.bind(1, project));
    // This converted text is what the primary key compares and what list_folders later turns back
    // into a path.
    VESK_TRY_VOID(stmt.bind(2, std::string_view(utf8_lossy(folder.native()))));
    return stmt.run();
}

Result<std::optional<std::string>> MemoryStore::last_project() const {
    auto stmt = VESK_TRY(Statement::prepare(db_, "SELECT value FROM app_state WHERE key = 'last_project'"));
    return single_text(stmt);
}

// Without a name the row is deleted, after which last_project finds nothing and returns nullopt;
// deleting a row that is not there succeeds too.
Result<void> MemoryStore::set_last_project(std::optional<std::string_view> name) {
    if (!name) {
        auto stmt = VESK_TRY(Statement::prepare(db_, "DELETE FROM app_state WHERE key = 'last_project'"));
        return stmt.run();
    }
    // The key column is the primary key, so OR REPLACE keeps one row however often the project
    // changes.
    auto stmt = VESK_TRY(Statement::prepare(db_,
        "INSERT OR REPLACE INTO app_state (key, value) VALUES ('last_project', ?1)"));
    VESK_TRY_VOID(stmt.bind(1, *name));
    return stmt.run();
}

// Reader and writer build the key with the same helper and must keep doing so, or stored
// signatures are no longer found. The result is nullopt for a project that has none.
Result<std::optional<std::string>> MemoryStore::media_signature(std::string_view project) const {
    auto stmt = VESK_TRY(Statement::prepare(db_, "SELECT value FROM app_state WHERE key = ?1"));
    VESK_TRY_VOID(stmt.bind(1, std::string_view(media_signature_key(project))));
    return single_text(stmt);
}

Result<void> MemoryStore::set_media_signature(std::string_view project, std::string_view signature) {
    auto stmt = VESK_TRY(Statement::prepare(db_,
        "INSERT OR REPLACE INTO app_state (key, value) VALUES (?1, ?2)"));
    VESK_TRY_VOID(stmt.bind(1, std::string_view(media_signature_key(project))));
    VESK_TRY_VOID(stmt.bind(2, signature));
    return stmt.run();
}

}  // namespace vesk
