#pragma once
// The two paths of a journal entry as undo acts on them. New journals hold absolute, lexically
// normal paths, used as written. Journals of earlier versions may hold paths relative to the
// directory the run was started from, which is not known any more: such an entry is undone only
// when its paths resolve inside the journal's folder in exactly one way, so that an undo started
// elsewhere can never rename or delete a file that merely has the same relative name.
#include <expected>
#include <filesystem>
#include <string>

#include "core/rollback/rollback_record.h"

namespace vesk::rollback {

struct EntryPaths {
    std::filesystem::path original;
    std::filesystem::path target;  // the entry's new_path
};

// `journal_folder` is absolute and normal (empty: unknown, and then only absolute entries
// resolve). A relative path is tried against the folder and each of its ancestors as the
// directory the run started from; a reading whose relative paths all land inside the folder is
// a candidate; of several, the one under which either file exists. Otherwise fails with a text
// naming the entry's paths.
std::expected<EntryPaths, std::string> resolve_entry_paths(const RollbackEntry& entry,
                                                           const std::filesystem::path& journal_folder);

}  // namespace vesk::rollback
