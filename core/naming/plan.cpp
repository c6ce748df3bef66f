#include "core/naming/plan.h"

#include <sys/stat.h>

#include <unordered_set>

#include "core/naming/unicode_text.h"

namespace vesk {

namespace {

Result<std::filesystem::path> target_folder(const MxfFile& file,
                                            const std::optional<std::filesystem::path>& destination,
                                            bool in_place) {
    if (!in_place) {
        if (!destination) return fail(Error::invalid_pattern("Destination required unless in-place"));
        return *destination;
    }
    // Only a path without any component below the root ("/", "") has no folder of its own; a
    // bare relative name ("a.mxf") lives in the current folder, which its empty parent means.
    if (!file.path.has_relative_path())
        return fail(Error::invalid_pattern("No parent folder for " + to_valid_utf8(file.path.native())));
    return file.path.parent_path();
}

bool something_exists_at(const std::filesystem::path& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Hash consistent with path equality (component by component: "a//b" equals "a/b").
struct PathHash {
    std::size_t operator()(const std::filesystem::path& p) const { return std::filesystem::hash_value(p); }
};

}  // namespace

Result<std::vector<PlanItem>> build_plan(const std::vector<FileGroup>& groups, const NamingEngine& engine,
                                         const std::optional<std::filesystem::path>& destination,
                                         bool in_place) {
    std::vector<PlanItem> plan;
    for (const auto& group : groups) {
        for (const auto& file : group.files) {
            std::string name = VESK_TRY(engine.generate_filename(file, group.resolution));
            std::filesystem::path folder = VESK_TRY(target_folder(file, destination, in_place));
            plan.push_back(PlanItem{file, folder / name});
        }
    }
    return plan;
}

std::vector<std::string> check_conflicts(const std::vector<PlanItem>& plan) {
    std::vector<std::string> conflicts;
    std::unordered_set<std::filesystem::path, PathHash> seen;
    seen.reserve(plan.size());
    for (const auto& item : plan) {
        if (something_exists_at(item.target) && item.target != item.file.path)
            conflicts.push_back("target exists: " + to_valid_utf8(item.target.native()));
        if (!seen.insert(item.target).second)
            conflicts.push_back("duplicate target: " + to_valid_utf8(item.target.native()));
    }
    return conflicts;
}

}  // namespace vesk
