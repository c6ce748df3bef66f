// The operations on the "projects" table: one project's settings, reset, delete, rename, list.
#include <sqlite3.h>

#include "core/project_database/memory_store.h"
#include "core/project_database/settings_columns.h"
#include "core/project_database/sqlite_statement.h"

namespace vesk {

namespace {

using sqlite::Statement;

// list_projects() binds this name to sort it first. Nothing else in this file treats it specially,
// so reset, delete and rename handle it like any other project.
constexpr std::string_view default_project = "_default";

// True when the project has a row.
Result<bool> project_exists(sqlite3* db, std::string_view project) {
    auto stmt = VESK_TRY(Statement::prepare(db, "SELECT 1 FROM projects WHERE project = ?1"));
    VESK_TRY_VOID(stmt.bind(1, project));
    // The selected constant is never read: step() alone answers, true for a row and false for
    // none.
    return stmt.step();
}

// A mode text no version wrote reads as the default, as damaged JSON reads as empty.
ProjectSettings read_settings(const Statement& row) {
    // Column numbers follow the SELECT list in get(), which differs from the parameter order in
    // save(): audio_labels is column 8 here but ?12 there. Append new columns to the end of that
    // list, or every number after them shifts.
    ProjectSettings s;
    // A NULL column becomes "" and goes through the same parser; whatever the parser rejects
    // leaves the value that s was constructed with.
    s.mode = naming_mode_from_text(row.text(0).value_or("")).value_or(s.mode);
    s.pattern = row.text(1).value_or("");
    s.prefix = row.text(2).value_or("");
    // SQLite reads a NULL integer column as 0, so a flag that was never written is false; any
    // other non-zero number counts as true.
    s.res_marker = row.integer(3) != 0;
    s.in_place = row.integer(4) != 0;
    s.operation = operation_from_text(row.text(5).value_or("")).value_or(s.operation);
    s.slash_mode = slash_mode_from_text(row.text(6).value_or("")).value_or(s.slash_mode);
    s.slash_separator = row.text(7).value_or("");
    s.audio_labels = settings_columns::decode_audio_labels(row.text(8));
    s.use_audio_labels = row.integer(9) != 0;
    s.convention = settings_columns::decode_convention(row.text(10));
    s.slash_remembered = row.integer(11) != 0;
    s.audio_camera_keys = settings_columns::decode_audio_camera_keys(row.text(12));
    return s;
}

}  // namespace

Result<std::optional<ProjectSettings>> MemoryStore::get(std::string_view project) const {
    auto stmt = VESK_TRY(Statement::prepare(db_,
        "SELECT mode, pattern, prefix, res_marker, in_place, operation, slash_mode, "
        "slash_separator, audio_labels, use_audio_labels, convention, slash_remembered, "
        "audio_camera_keys FROM projects WHERE project = ?1"));
    VESK_TRY_VOID(stmt.bind(1, project));
    // A missing project is a success holding an empty optional, so callers can tell it from a
    // database error.
    if (!VESK_TRY(stmt.step())) return std::optional<ProjectSettings>();
    return read_settings(stmt);
}

// Every setting column is overwritten, so a caller changing one setting has to get() the project,
// alter the struct and save the whole of it.
Result<void> MemoryStore::save(std::string_view project, const ProjectSettings& settings) {
    // Serialise first, so a value without a JSON form fails before anything is written.
    const std::optional<std::string> convention = settings_columns::encode_convention(settings.convention);
    const std::string audio_labels = VESK_TRY(settings_columns::encode_audio_labels(settings.audio_labels));
    const std::string camera_keys = VESK_TRY(settings_columns::encode_audio_camera_keys(settings.audio_camera_keys));

    // "excluded" is the row the INSERT tried to add, so an existing row takes all the new values
    // in one statement. A new setting needs a place in the column list, in VALUES, in the UPDATE
    // list and in the binds; left out of the UPDATE list, it would be stored for a new project but
    // ignored on later saves.
    auto stmt = VESK_TRY(Statement::prepare(db_,
        "INSERT INTO projects (project, mode, pattern, prefix, res_marker, in_place, operation, "
        "slash_mode, slash_separator, convention, slash_remembered, audio_labels, "
        "use_audio_labels, audio_camera_keys) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14) "
        "ON CONFLICT(project) DO UPDATE SET "
        "mode = excluded.mode, pattern = excluded.pattern, prefix = excluded.prefix, "
        "res_marker = excluded.res_marker, in_place = excluded.in_place, "
        "operation = excluded.operation, slash_mode = excluded.slash_mode, "
        "slash_separator = excluded.slash_separator, convention = excluded.convention, "
        "slash_remembered = excluded.slash_remembered, audio_labels = excluded.audio_labels, "
        "use_audio_labels = excluded.use_audio_labels, "
        "audio_camera_keys = excluded.audio_camera_keys"));
    // SQLite treats a parameter that was never bound as NULL and reports no error for it, so each
    // number from 1 to 14 needs its bind here.
    VESK_TRY_VOID(stmt.bind(1, project));
    VESK_TRY_VOID(stmt.bind(2, to_text(settings.mode)));
    VESK_TRY_VOID(stmt.bind(3, std::string_view(settings.pattern)));
    VESK_TRY_VOID(stmt.bind(4, std::string_view(settings.prefix)));
    VESK_TRY_VOID(stmt.bind_flag(5, settings.res_marker));
    VESK_TRY_VOID(stmt.bind_flag(6, settings.in_place));
    VESK_TRY_VOID(stmt.bind(7, to_text(settings.operation)));
    VESK_TRY_VOID(stmt.bind(8, to_text(settings.slash_mode)));
    VESK_TRY_VOID(stmt.bind(9, std::string_view(settings.slash_separator)));
    // An absent convention is bound as NULL, which get() turns back into an absent one.
    VESK_TRY_VOID(stmt.bind(10, convention));
    VESK_TRY_VOID(stmt.bind_flag(11, settings.slash_remembered));
    VESK_TRY_VOID(stmt.bind(12, std::string_view(audio_labels)));
    VESK_TRY_VOID(stmt.bind_flag(13, settings.use_audio_labels));
    VESK_TRY_VOID(stmt.bind(14, std::string_view(camera_keys)));
    return stmt.run();
}

Result<bool> MemoryStore::reset(std::string_view project) {
    // save() would insert a missing row, so the check comes first to keep reset() from creating
    // projects.
    if (!VESK_TRY(project_exists(db_, project))) return false;
    VESK_TRY_VOID(save(project, ProjectSettings::defaults()));
    return true;
}

Result<bool> MemoryStore::delete_project(std::string_view project) {
    auto row = VESK_TRY(Statement::prepare(db_, "DELETE FROM projects WHERE project = ?1"));
    VESK_TRY_VOID(row.bind(1, project));
    VESK_TRY_VOID(row.run());
    // Read the count before the next statement runs, because it belongs to the connection: for a
    // project with three folders it is 1 here and 3 after the folder DELETE.
    const bool deleted = row.changes() > 0;

    // This runs even when no project row was found, so folders recorded under a name that was
    // never saved are cleared too, while the result stays false.
    auto folders = VESK_TRY(Statement::prepare(db_, "DELETE FROM project_folders WHERE project = ?1"));
    VESK_TRY_VOID(folders.bind(1, project));
    VESK_TRY_VOID(folders.run());

    // Matching on the value as well leaves the key alone when it names another project.
    auto last = VESK_TRY(Statement::prepare(db_,
        "DELETE FROM app_state WHERE key = 'last_project' AND value = ?1"));
    VESK_TRY_VOID(last.bind(1, project));
    VESK_TRY_VOID(last.run());
    return deleted;
}

Result<bool> MemoryStore::rename(std::string_view old_name, std::string_view new_name) {
    // Equal names return before the database is consulted, so the result is true even if no such
    // project exists.
    if (old_name == new_name) return true;
    // Rolls back on every return below that does not pass commit().
    auto transaction = VESK_TRY(sqlite::Transaction::begin(db_));
    // Both checks run inside the transaction so that they and the updates work on one state of the
    // database; made before it, another connection could add new_name in between. Statements are
    // declared after the transaction, so an early return finalizes them before the rollback.
    if (!VESK_TRY(project_exists(db_, old_name))) return false;
    if (VESK_TRY(project_exists(db_, new_name))) return false;

    // In all three updates ?1 is the new name and ?2 the old one.
    auto row = VESK_TRY(Statement::prepare(db_, "UPDATE projects SET project = ?1 WHERE project = ?2"));
    VESK_TRY_VOID(row.bind(1, new_name));
    VESK_TRY_VOID(row.bind(2, old_name));
    VESK_TRY_VOID(row.run());

    // A folder recorded under both names cannot move (it would be a duplicate key); it stays
    // recorded under the old name as well.
    auto folders = VESK_TRY(Statement::prepare(db_,
        "UPDATE OR IGNORE project_folders SET project = ?1 WHERE project = ?2"));
    VESK_TRY_VOID(folders.bind(1, new_name));
    VESK_TRY_VOID(folders.bind(2, old_name));
    VESK_TRY_VOID(folders.run());

    auto last = VESK_TRY(Statement::prepare(db_,
        "UPDATE app_state SET value = ?1 WHERE key = 'last_project' AND value = ?2"));
    VESK_TRY_VOID(last.bind(1, new_name));
    VESK_TRY_VOID(last.bind(2, old_name));
    VESK_TRY_VOID(last.run());

    // A failed COMMIT returns its error with the transaction still armed, so its destructor rolls
    // back all three updates.
    VESK_TRY_VOID(transaction.commit());
    return true;
}

Result<std::vector<std::string>> MemoryStore::list_projects() const {
    // The comparison yields 1 for the bound name and 0 for the others, so DESC lifts that row to
    // the top and the second key orders the rest: "a", "_default", "B" come out as "_default",
    // "B", "a".
    auto stmt = VESK_TRY(Statement::prepare(db_,
        "SELECT project FROM projects ORDER BY project = ?1 DESC, project"));
    VESK_TRY_VOID(stmt.bind(1, default_project));
    std::vector<std::string> names;
    while (VESK_TRY(stmt.step())) names.push_back(stmt.text(0).value_or(""));
    return names;
}

}  // namespace vesk
