#include "core/naming/plan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/naming/unicode_text.h"

namespace vesk {

namespace {

// The target path as text: the folder's text, a '/' unless it already ends in one (or is
// empty, the current folder), and the name. Built as one string, because every intermediate
// std::filesystem::path would be split into components and allocated again.
std::filesystem::path join(std::string_view folder, std::string_view name) {
    std::string text;
    text.reserve(folder.size() + 1 + name.size());
    text.append(folder);
    if (!text.empty() && text.back() != '/') text.push_back('/');
    text.append(name);
    return std::filesystem::path(std::move(text));
}

Result<std::filesystem::path> target_for(const MxfFile& file, std::string_view name,
                                         const std::optional<std::filesystem::path>& destination,
                                         bool in_place) {
    if (!in_place) {
        if (!destination) return fail(Error::invalid_setting("Destination required unless in-place"));
        return join(destination->native(), name);
    }
    // Only a path without any component below the root ("/", "") has no folder of its own; a
    // bare relative name ("a.mxf") lives in the current folder.
    const std::string& path = file.path.native();
    if (path.find_first_not_of('/') == std::string::npos)
        return fail(Error::invalid_setting("No parent folder for " + to_valid_utf8(path)));
    const std::size_t slash = path.rfind('/');
    return join(slash == std::string::npos ? std::string_view() : std::string_view(path).substr(0, slash + 1), name);
}

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// A key that two paths share exactly when they are equal component by component: runs of '/'
// separate components just as one '/' does, and everything else is compared as it stands.
std::string path_key(const std::filesystem::path& path) {
    const std::string& text = path.native();
    std::string key;
    key.reserve(text.size());
    for (char c : text)
        if (c != '/' || key.empty() || key.back() != '/') key.push_back(c);
    return key;
}

// Where a target's folder ends and its name begins ("/m/a.mxf" -> "/m", "a.mxf").
struct Placement {
    std::string_view folder;
    std::string_view name;
};

Placement place(const std::filesystem::path& target) {
    std::string_view text = target.native();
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
// many targets is listed once instead; the listing is abandoned (and stat() used) when the
// folder holds far more entries than targets, so an unrelated huge folder never costs more
// than a few stat() calls per target.
class TargetProbe {
public:
    explicit TargetProbe(const std::vector<PlanItem>& plan) {
        std::unordered_map<std::string_view, std::size_t> targets_per_folder;
        for (const auto& item : plan) ++targets_per_folder[place(item.target).folder];
        for (const auto& [folder, count] : targets_per_folder)
            if (count >= kListingThreshold) listings_.emplace(folder, list(std::string(folder), count));
    }

    bool exists(const std::filesystem::path& target) const {
        const auto [folder, name] = place(target);
        const auto listing = listings_.find(folder);
        if (listing == listings_.end() || !listing->second || name.empty() || name == "." || name == "..")
            return stat_succeeds(target.c_str());
        const auto entry = listing->second->find(name);
        if (entry == listing->second->end()) return false;
        // A link may dangle, and a file system that does not say what an entry is must be asked.
        if (entry->second == DT_LNK || entry->second == DT_UNKNOWN) return stat_succeeds(target.c_str());
        return true;
    }

private:
    using Listing = std::unordered_map<std::string, unsigned char, TextHash, std::equal_to<>>;
    static constexpr std::size_t kListingThreshold = 32;
    static constexpr std::size_t kEntriesPerTarget = 64;

    // The folder's entries and their types, or nothing when stat() must answer: the folder
    // cannot be read, its entries cannot be looked up (no search permission: stat() would fail
    // where the listing shows a name), or it is much larger than the plan's share of it.
    static std::optional<Listing> list(const std::string& folder, std::size_t targets) {
        if (::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) != 0) return std::nullopt;
        DIR* dir = ::opendir(folder.c_str());
        if (!dir) return std::nullopt;
        Listing listing;
        const std::size_t limit = targets * kEntriesPerTarget;
        bool complete = true;
        while (const dirent* entry = ::readdir(dir)) {
            if (listing.size() >= limit) {
                complete = false;
                break;
            }
            listing.emplace(entry->d_name, entry->d_type);
        }
        ::closedir(dir);
        if (!complete) return std::nullopt;
        return listing;
    }

    std::unordered_map<std::string_view, std::optional<Listing>> listings_;
};

// The longest file name (in bytes) the file systems media lives on accept, and the longest path
// a system call takes (4,096 bytes with the terminating NUL). A target beyond either could only
// fail at run time, part way through the run.

// A target no system call would take (the item's position is filled in by the caller).
std::optional<Conflict> length_problem(const std::filesystem::path& target) {
    const std::string_view name = place(target).name;
    if (name.size() > kNameMaxBytes) return Conflict{ConflictKind::NameTooLong, 0, target, name.size()};
    if (target.native().size() > kPathMaxBytes)
        return Conflict{ConflictKind::PathTooLong, 0, target, target.native().size()};
    return std::nullopt;
}

}  // namespace

Result<void> append_group_plan(std::vector<PlanItem>& plan, const FileGroup& group,
                               const NamingEngine& engine,
                               const std::optional<std::filesystem::path>& destination, bool in_place) {
    const std::size_t before = plan.size();
    for (const FileRecord& file : group.files) {
        auto name = engine.generate_filename(*file, group.resolution);
        if (!name) {
            plan.erase(plan.begin() + static_cast<std::ptrdiff_t>(before), plan.end());  // no partial plan
            return fail(std::move(name).error());
        }
        auto target = target_for(*file, *name, destination, in_place);
        if (!target) {
            plan.erase(plan.begin() + static_cast<std::ptrdiff_t>(before), plan.end());
            return fail(std::move(target).error());
        }
        plan.push_back(PlanItem{file, std::move(*target)});
    }
    return {};
}

Result<std::vector<PlanItem>> build_plan(const std::vector<FileGroup>& groups, const NamingEngine& engine,
                                         const std::optional<std::filesystem::path>& destination,
                                         bool in_place) {
    std::vector<PlanItem> plan;
    for (const auto& group : groups) VESK_TRY_VOID(append_group_plan(plan, group, engine, destination, in_place));
    return plan;
}

std::vector<Conflict> find_conflicts(const std::vector<PlanItem>& plan) {
    std::vector<Conflict> conflicts;
    const TargetProbe probe(plan);
    TextSet seen;
    seen.reserve(plan.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
        const PlanItem& item = plan[i];
        if (auto too_long = length_problem(item.target)) {
            too_long->item = i;
            conflicts.push_back(std::move(*too_long));
        }
        if (probe.exists(item.target) && item.target != item.file->path)
            conflicts.push_back(Conflict{ConflictKind::TargetExists, i, item.target});
        if (!seen.insert(path_key(item.target)).second)
            conflicts.push_back(Conflict{ConflictKind::DuplicateTarget, i, item.target});
    }
    return conflicts;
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
