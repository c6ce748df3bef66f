#include "core/naming/plan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <string_view>
#include <unordered_map>

#include "core/naming/destination_check.h"
#include "core/naming/text_table.h"
#include "core/naming/unicode_text.h"
#include "core/utf8.h"

namespace vesk {

namespace {

// The folder text a target starts with: the destination, or in place the file's own folder
// ("" for a bare relative name, which lives in the current folder). Only a path without any
// component below the root ("/", "") has no folder of its own.
Result<std::string_view> target_folder(const MxfFile& file, const std::optional<std::filesystem::path>& destination,
                                       bool in_place) {
    if (!in_place) {
        if (!destination) return fail(Error::invalid_setting("Destination required unless in-place"));
        return std::string_view(destination->native());
    }
    const std::string& path = file.path.native();
    if (path.find_first_not_of('/') == std::string::npos)
        return fail(Error::invalid_setting("No parent folder for " + utf8_lossy(path)));
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string_view() : std::string_view(path).substr(0, slash + 1);
}

// The text two targets share exactly when they are equal component by component: runs of '/'
// separate components just as one '/' does, and everything else is compared as it stands.
// Most targets hold no run, and are their own key.
std::string_view path_key(std::string_view text, std::string& storage) {
    if (text.find("//") == std::string_view::npos) return text;
    storage.clear();
    storage.reserve(text.size());
    for (char c : text)
        if (c != '/' || storage.empty() || storage.back() != '/') storage.push_back(c);
    return storage;
}

// Where a target's folder ends and its name begins ("/m/a.mxf" -> "/m", "a.mxf").
struct Placement {
    std::string_view folder;
    std::string_view name;
};

Placement place(std::string_view text) {
    const std::size_t slash = text.rfind('/');
    if (slash == std::string_view::npos) return {".", text};
    return {slash == 0 ? std::string_view("/") : text.substr(0, slash), text.substr(slash + 1)};
}

bool stat_succeeds(const char* path) {
    struct stat info;
    return ::stat(path, &info) == 0;
}

// Answers "would stat() of this target succeed?" for a whole plan. Most plans put thousands of
// targets into a handful of folders, and one stat() costs microseconds, so a folder holding
// many targets is listed instead (once, or not again while it is unchanged when the caller
// keeps the listings); the listing is abandoned (and stat() used) when the folder holds far
// more entries than targets, so an unrelated huge folder never costs more than a few stat()
// calls per target.
class TargetProbe {
public:
    template <typename Items>
    TargetProbe(const Items& items, FolderListings& listings) {
        std::unordered_map<std::string_view, std::size_t> targets_per_folder;
        // Targets mostly come folder after folder: a run of one folder is counted at once.
        std::string_view run;
        std::size_t in_run = 0;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const std::string_view folder = place(items.target(i)).folder;
            if (in_run != 0 && folder == run) {
                ++in_run;
                continue;
            }
            if (in_run != 0) targets_per_folder[run] += in_run;
            run = folder;
            in_run = 1;
        }
        if (in_run != 0) targets_per_folder[run] += in_run;
        // Each folder's rules first: their probe changes the folder, and the listing after it
        // is then the one to keep.
        for (const auto& [folder, count] : targets_per_folder) {
            const DestinationRules& rules = listings.rules(std::string(folder));
            rules_.emplace(folder, &rules);
            if (destination_matters(rules) || rules.case_insensitive) some_rules_matter_ = true;
        }
        for (const auto& [folder, count] : targets_per_folder)
            if (count >= kListingThreshold)
                listings_.emplace(folder, listings.entries(std::string(folder), count * kEntriesPerTarget));
    }

    // Whether any target folder has rules that destination checks or case-insensitive lookups
    // need; mostly none does, and the plan check then costs nothing more per item.
    bool some_rules_matter() const { return some_rules_matter_; }

    // The rules of the folder of a target the probe was made for.
    const DestinationRules& rules(std::string_view folder) const {
        // Targets mostly come folder after folder.
        if (last_rules_ && folder == last_rules_->first) return *last_rules_->second;
        const auto found = rules_.find(folder);
        if (found == rules_.end()) return no_rules_;
        last_rules_ = &*found;
        return *found->second;
    }

    bool exists(const std::string& target) const {
        const auto [folder, name] = place(target);
        // The folder of the previous target, mostly the same one.
        if (!last_ || folder != last_->first) {
            const auto found = listings_.find(folder);
            last_ = found == listings_.end() ? nullptr : &*found;
            if (!last_) return stat_succeeds(target.c_str());
        }
        const FolderListings::Listing* listing = last_->second;
        if (!listing || name.empty() || name == "." || name == "..") return stat_succeeds(target.c_str());
        const bool folded = some_rules_matter_ && rules(folder).case_insensitive;
        const unsigned char* type = folded ? listing->find_folded(fold_case(name)) : listing->find(name);
        if (!type) return false;
        // A link may dangle, and a file system that does not say what an entry is must be asked.
        if (*type == DT_LNK || *type == DT_UNKNOWN) return stat_succeeds(target.c_str());
        return true;
    }

private:
    static constexpr std::size_t kListingThreshold = 32;
    static constexpr std::size_t kEntriesPerTarget = 64;

    std::unordered_map<std::string_view, const FolderListings::Listing*> listings_;
    std::unordered_map<std::string_view, const DestinationRules*> rules_;
    mutable const std::pair<const std::string_view, const DestinationRules*>* last_rules_ = nullptr;
    DestinationRules no_rules_;
    bool some_rules_matter_ = false;
    mutable const std::pair<const std::string_view, const FolderListings::Listing*>* last_ = nullptr;
};

// The longest file name (in bytes) the file systems media lives on accept, and the longest path
// a system call takes (4,096 bytes with the terminating NUL). A target beyond either could only
// fail at run time, part way through the run.

// A target no system call would take (the item's position is filled in by the caller).
std::optional<Conflict> length_problem(const std::string& target) {
    const std::string_view name = place(target).name;
    if (name.size() > kNameMaxBytes) return Conflict{ConflictKind::NameTooLong, 0, target, name.size()};
    if (target.size() > kPathMaxBytes) return Conflict{ConflictKind::PathTooLong, 0, target, target.size()};
    return std::nullopt;
}

// The check over any list of items that gives each item's file path and target text. `marked`,
// when given, is set for every item that shares its target with another item or whose target
// something else is at.
template <typename Items>
std::vector<Conflict> check_items(const Items& items, FolderListings* kept, std::vector<char>* marked) {
    std::vector<Conflict> conflicts;
    FolderListings once;
    const TargetProbe probe(items, kept ? *kept : once);
    // Target key -> the first item with it; a key that needed a text of its own lives in `keys`.
    TextTable<std::size_t> first(items.size());
    std::deque<std::string> keys;
    std::string storage;
    const bool by_destination = probe.some_rules_matter();
    std::optional<DestinationCheck> destination;
    if (by_destination) destination.emplace(items.size());
    const DestinationRules plain;
    if (marked) marked->assign(items.size(), 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& target = items.target(i);
        const Placement placed = by_destination ? place(target) : Placement{};
        const DestinationRules& rules = by_destination ? probe.rules(placed.folder) : plain;
        if (auto too_long = length_problem(target)) {
            too_long->item = i;
            conflicts.push_back(std::move(*too_long));
        }
        if (probe.exists(target) && items.target_path(i) != items.file_path(i)) {
            // What is found there may be the file itself under its other-case name: a rename
            // that would only change case, which a no-replace rename refuses on such a drive.
            if (rules.case_insensitive && names_same_file(target, items.file_path(i).native(), rules))
                conflicts.push_back(Conflict{ConflictKind::CaseOnlyDuplicate, i, items.target_path(i), 0,
                                             items.file_path(i).native(), rules.file_system});
            else
                conflicts.push_back(Conflict{ConflictKind::TargetExists, i, items.target_path(i)});
            if (marked) (*marked)[i] = 1;
        }
        std::string_view key = path_key(target, storage);
        if (key.data() == storage.data()) key = keys.emplace_back(storage);
        if (const std::size_t* earlier = first.insert(key, i)) {
            conflicts.push_back(Conflict{ConflictKind::DuplicateTarget, i, items.target_path(i)});
            if (marked) (*marked)[i] = (*marked)[*earlier] = 1;
        }
        if (destination_matters(rules))
            destination->check(i, target, placed.folder, placed.name, rules, conflicts, marked);
    }
    return conflicts;
}

struct PlanItems {
    const std::vector<PlanItem>& plan;
    std::size_t size() const { return plan.size(); }
    const std::string& target(std::size_t i) const { return plan[i].target.native(); }
    const CompactPath& target_path(std::size_t i) const { return plan[i].target; }
    const CompactPath& file_path(std::size_t i) const { return plan[i].file->path; }
};

struct TargetTexts {
    const std::vector<const MxfFile*>& files;
    const std::vector<std::string>& targets;
    std::size_t size() const { return targets.size(); }
    const std::string& target(std::size_t i) const { return targets[i]; }
    CompactPath target_path(std::size_t i) const { return targets[i]; }
    const CompactPath& file_path(std::size_t i) const { return files[i]->path; }
};

// Each file's name and target, in order, handed to `add`; on the first failure nothing more.
template <typename Add>
Result<void> for_each_target(const FileGroup& group, const NamingEngine& engine,
                             const std::optional<std::filesystem::path>& destination, bool in_place, Add&& add) {
    const GroupNamer namer = engine.group_namer(group.package_name, group.resolution);
    for (const FileRecord& file : group.files) {
        // The name is written straight after the folder's text and a '/' (unless the folder
        // text is empty or ends in one); a naming failure comes before a placing one.
        auto folder = target_folder(*file, destination, in_place);
        std::string target;
        if (folder) {
            target.reserve(folder->size() + 64);
            target.append(*folder);
            if (!target.empty() && target.back() != '/') target.push_back('/');
        }
        VESK_TRY_VOID(namer.append_name(target, *file));
        if (!folder) return fail(std::move(folder).error());
        add(file, std::move(target));
    }
    return {};
}

}  // namespace

Result<void> append_group_plan(std::vector<PlanItem>& plan, const FileGroup& group,
                               const NamingEngine& engine,
                               const std::optional<std::filesystem::path>& destination, bool in_place) {
    const std::size_t before = plan.size();
    auto done = for_each_target(group, engine, destination, in_place, [&](const FileRecord& file, std::string target) {
        plan.push_back(PlanItem{file, CompactPath(std::move(target))});
    });
    if (!done) plan.erase(plan.begin() + static_cast<std::ptrdiff_t>(before), plan.end());  // no partial plan
    return done;
}

Result<void> append_group_targets(std::vector<std::string>& targets, const FileGroup& group,
                                  const NamingEngine& engine,
                                  const std::optional<std::filesystem::path>& destination, bool in_place) {
    const std::size_t before = targets.size();
    auto done = for_each_target(group, engine, destination, in_place,
                                [&](const FileRecord&, std::string target) { targets.push_back(std::move(target)); });
    if (!done) targets.resize(before);
    return done;
}

Result<std::vector<PlanItem>> build_plan(const std::vector<FileGroup>& groups, const NamingEngine& engine,
                                         const std::optional<std::filesystem::path>& destination,
                                         bool in_place) {
    std::vector<PlanItem> plan;
    for (const auto& group : groups) VESK_TRY_VOID(append_group_plan(plan, group, engine, destination, in_place));
    return plan;
}

std::vector<Conflict> find_conflicts(const std::vector<PlanItem>& plan, FolderListings* listings) {
    return check_items(PlanItems{plan}, listings, nullptr);
}

TargetCheck check_targets(const std::vector<const MxfFile*>& files, const std::vector<std::string>& targets,
                          FolderListings* listings) {
    TargetCheck check;
    check.conflicts = check_items(TargetTexts{files, targets}, listings, &check.marked);
    return check;
}

std::vector<std::string> conflict_texts(const std::vector<Conflict>& conflicts) {
    std::vector<std::string> texts;
    texts.reserve(conflicts.size());
    for (const Conflict& conflict : conflicts) texts.push_back(conflict.text());
    return texts;
}

std::vector<std::string> check_conflicts(const std::vector<PlanItem>& plan) {
    return conflict_texts(find_conflicts(plan));
}

}  // namespace vesk
