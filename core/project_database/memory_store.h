#pragma once
// One open connection to the per-user project database. A plain value: open it for one user
// action, call one or a few operations, drop it. It belongs to the thread that opened it
// (SQLite's per-connection mutex is off); several stores on one file may exist at once and
// SQLite's file locks serialise them, each waiting up to five seconds for the others.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/project_database/database_path.h"
#include "core/project_database/project_settings.h"
#include "core/result.h"

struct sqlite3;

namespace vesk {

class MemoryStore {
public:
    // The database at database_path(); moves one from the older location first when there is
    // none yet, and creates the folder it lives in.
    static Result<MemoryStore> open();
    // The database file at `path` (created when missing), with the schema brought up to date.
    static Result<MemoryStore> open_at(const std::filesystem::path& path);

    MemoryStore(MemoryStore&& other) noexcept;
    MemoryStore& operator=(MemoryStore&& other) noexcept;
    MemoryStore(const MemoryStore&) = delete;
    MemoryStore& operator=(const MemoryStore&) = delete;
    ~MemoryStore();

    // ---- projects ("projects" table) ----

    // The project's settings, or nothing when it was never saved.
    Result<std::optional<ProjectSettings>> get(std::string_view project) const;
    // Creates the project's row or replaces every setting in it.
    Result<void> save(std::string_view project, const ProjectSettings& settings);
    // True when the project existed and now holds the defaults; false (and no row created)
    // when it does not exist. Its folders and global keys stay.
    Result<bool> reset(std::string_view project);
    // ("delete" is a keyword.) Removes the project's row and folders, and the last-project key
    // when it names this project; true when the row existed. The media signature stays.
    Result<bool> delete_project(std::string_view project);
    // All or nothing: moves the row, the folders and a matching last-project key. True when
    // renamed or when the names are equal; false when the old project does not exist or the
    // new name is taken. The media signature stays under the old name.
    Result<bool> rename(std::string_view old_name, std::string_view new_name);
    // Every project with a row: "_default" first when present, the others in byte order.
    Result<std::vector<std::string>> list_projects() const;

    // ---- processed folders ("project_folders" table) ----

    // The folders recorded for the project, in no particular order.
    Result<std::vector<std::filesystem::path>> list_folders(std::string_view project) const;
    // Records the folder once (as text; bytes that are not UTF-8 are replaced).
    Result<void> record_folder(std::string_view project, const std::filesystem::path& folder);

    // ---- global state ("app_state" table) ----

    Result<std::optional<std::string>> last_project() const;
    // A name stores it; nothing removes the key.
    Result<void> set_last_project(std::optional<std::string_view> name);
    Result<std::optional<std::string>> media_signature(std::string_view project) const;
    Result<void> set_media_signature(std::string_view project, std::string_view signature);

private:
    explicit MemoryStore(sqlite3* db) : db_(db) {}

    Result<void> create_schema();
    Result<void> migrate();

    sqlite3* db_ = nullptr;
};

}  // namespace vesk
