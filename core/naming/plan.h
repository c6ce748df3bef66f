#pragma once
// The rename plan of a job and its conflict check.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/file_group.h"
#include "core/naming/conflict.h"
#include "core/naming/folder_listings.h"
#include "core/naming/naming_engine.h"
#include "core/naming/plan_item.h"
#include "core/result.h"

namespace vesk {

// One item per file, groups in the given order, files in their stored order. In place, a file
// keeps its own folder; otherwise every target is in `destination`. Fails as a whole (no
// partial plan) on the first file that cannot be named or placed:
// "No parent folder for <path>", "Destination required unless in-place", or the engine's error.
Result<std::vector<PlanItem>> build_plan(const std::vector<FileGroup>& groups, const NamingEngine& engine,
                                         const std::optional<std::filesystem::path>& destination,
                                         bool in_place);

// The same for one group, appended to `plan`: the form the application uses per package (one
// engine each) without copying the group into a list. On failure `plan` is left as it was.
Result<void> append_group_plan(std::vector<PlanItem>& plan, const FileGroup& group,
                               const NamingEngine& engine,
                               const std::optional<std::filesystem::path>& destination, bool in_place);

// The same targets alone, as texts, appended to `targets`: the form the live preview uses, with
// no record or path object per file. On failure `targets` is left as it was.
Result<void> append_group_targets(std::vector<std::string>& targets, const FileGroup& group,
                                  const NamingEngine& engine,
                                  const std::optional<std::filesystem::path>& destination, bool in_place);

// Problems in plan order: NameTooLong or PathTooLong for a target no system call would take,
// TargetExists when something other than the file itself is at its target (links followed),
// DuplicateTarget for every item after the first with one target, then what the target
// folder's file system makes of the name (DestinationCheck: RefusedName, CaseOnlyDuplicate;
// where case is not told apart, something at the target under another case exists there too,
// and a rename that would change only case is a CaseOnlyDuplicate with the file itself, since
// a rename that never replaces cannot do it there); one item's problems come in that order.
// Paths are compared component by component; never fails. Each target folder's rules are
// learned once per check (DestinationRules: one probe file, removed at once). With `listings`
// the folders read and the rules learned are kept there for the next check (see FolderListings).
std::vector<Conflict> find_conflicts(const std::vector<PlanItem>& plan, FolderListings* listings = nullptr);

// The same check of targets given as texts, item i being files[i] going to targets[i]; besides
// the problems, which items share their target with another or find something else at it.
struct TargetCheck {
    std::vector<Conflict> conflicts;
    std::vector<char> marked;  // per item
};
TargetCheck check_targets(const std::vector<const MxfFile*>& files, const std::vector<std::string>& targets,
                          FolderListings* listings = nullptr);

// The same problems as texts (Conflict::text), in the same order: "target name too long (N
// bytes, at most 255): <path>", "target path too long (N bytes, at most 4095): <path>",
// "target exists: <path>", "duplicate target: <path>".
std::vector<std::string> check_conflicts(const std::vector<PlanItem>& plan);
std::vector<std::string> conflict_texts(const std::vector<Conflict>& conflicts);

}  // namespace vesk
