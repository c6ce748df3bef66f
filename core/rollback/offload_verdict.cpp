/*
 * Collects the facts of a copy run and passes them to offload::safe_to_format, which makes the
 * decision. offload_verdict describes the destination and pairs each run entry with its plan item
 * by index; file_facts then checks the source on disk again and adds either the copy's outcome or
 * the reason there is none.
 */
#include "core/rollback/offload_verdict.h"

#include <sys/stat.h>

#include "core/rollback/path_text.h"

namespace vesk::rollback {

namespace fs = std::filesystem;

namespace {

std::int64_t mtime_ns(const struct stat& st) {
    // Widened to 64 bits before multiplying; 2 s and 5 ns give 2000000005.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

// Size and modification time as the run recorded them before it copied the file.
bool unchanged_since_recorded(const RollbackEntry& entry, const struct stat& now) {
    const auto& id = entry.original_identity;
    // An entry without a recorded identity counts as changed. Device and inode are not compared.
    return id && id->size == static_cast<std::uint64_t>(now.st_size) && id->mtime_ns == mtime_ns(now);
}

// Gives nullopt both for a missing name and for one that matches none of the three kinds.
std::optional<offload::ReadBackKind> kind_named(const std::optional<std::string>& name) {
    for (auto kind : {offload::ReadBackKind::direct, offload::ReadBackKind::evicted, offload::ReadBackKind::cache})
        if (name && *name == offload::read_back_kind_name(kind)) return kind;
    return std::nullopt;
}

offload::SourceFileFacts file_facts(const RollbackEntry& entry, const PlanItem* item) {
    offload::SourceFileFacts facts;
    facts.path = entry.original_path;
    struct stat now {};
    if (::stat(entry.original_path.c_str(), &now) == 0) {
        facts.device = now.st_dev;
        facts.unchanged = unchanged_since_recorded(entry, now);
    } else {
        // A source that cannot be examined is not assumed to be unchanged.
        facts.unchanged = false;
    }
    // Without a plan item there is nothing to ask, and the file counts as complete.
    facts.complete = !item || item->file->complete();
    if (entry.status != EntryStatus::Done) {
        facts.failures.push_back(entry.error.value_or("not copied"));
        return facts;
    }
    if (entry.copy) {
        const auto kind = kind_named(entry.copy->read_back);
        // A missing or unrecognised read-back name is reported as cache.
        facts.copies.push_back({0, entry.copy->outcome == copy_outcome_verified || entry.copy->outcome == copy_outcome_cache,
                                kind.value_or(offload::ReadBackKind::cache)});
    }
    return facts;
}

}  // namespace

offload::SafeToFormat offload_verdict(const RollbackRecord& run, const std::vector<PlanItem>& plan,
                                      const fs::path& destination, unsigned safe_copies) {
    offload::OffloadFacts facts;
    facts.safe_copies = safe_copies;
    struct stat dest {};
    offload::DestinationFacts where{path_text(destination), 0, run.mhl_generation.has_value()};
    if (::stat(destination.c_str(), &dest) == 0) where.device = dest.st_dev;
    facts.destinations.push_back(std::move(where));
    // A plan shorter than the run gives the remaining entries a null item.
    for (std::size_t k = 0; k < run.entries.size(); ++k)
        facts.files.push_back(file_facts(run.entries[k], k < plan.size() ? &plan[k] : nullptr));
    return offload::safe_to_format(facts);
}

}  // namespace vesk::rollback
