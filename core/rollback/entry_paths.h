#pragma once
// The two paths of a journal entry as undo acts on them.
//
// New journals hold absolute, lexically normal paths, used as written, and say which folder the
// journal was in. A journal found in another folder travelled with its media (`cp -a CARD
// CARD_backup`, a drive mounted at another path): its entries inside the recorded folder are
// taken as inside the folder it is found in, so an undo of the backup never renames the files
// of the card it was copied from. Entries outside both (the card a copy or move came from) are
// used as written, under undo's identity rules.
//
// Journals of earlier versions may hold paths relative to the directory the run was started
// from, which is not known any more: such an entry is undone only when its paths resolve inside
// the journal's folder in exactly one way, so that an undo started elsewhere can never rename or
// delete a file that merely has the same relative name.
//
// Every run puts its files either into the journal's folder (a copy or move to a destination)
// or beside where they were (a rename in place): an entry whose new path is neither was planted
// in the journal, and is refused.
#include <filesystem>
#include <optional>

#include "core/result.h"
#include "core/rollback/rollback_record.h"

namespace vesk::rollback {

struct EntryPaths {
    std::filesystem::path original;
    std::filesystem::path target;  // the entry's new_path
    // Taken from the recorded journal folder into the one the journal is found in.
    bool relocated = false;
};

// `journal_folder` is where the journal is found, absolute and normal (empty: unknown; then only
// absolute entries resolve, as written, and nothing is refused as planted). `recorded_folder` is
// where the run says it was journalled. A relative path is tried against the folder and each of
// its ancestors as the directory the run started from; a reading whose relative paths all land
// inside the folder is a candidate; of several, the one under which either file exists.
// Failures (kind Refused) name the entry's paths.
Result<EntryPaths> resolve_entry_paths(const RollbackEntry& entry, const std::filesystem::path& journal_folder,
                                       const std::optional<std::filesystem::path>& recorded_folder = {});

// Strictly below the folder, component by component.
bool is_inside(const std::filesystem::path& p, const std::filesystem::path& folder);

}  // namespace vesk::rollback
