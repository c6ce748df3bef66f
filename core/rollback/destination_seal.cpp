/*
 * Turns the outcomes of a copy run into one generation of checksums in its destination, and takes
 * that generation back on undo. Sealing first checks every entry, then builds a request from the
 * record and the files on disk, and last has it written; the first step that fails ends it with a
 * reason as text, not as an error. The run record links the two directions: its generation is set
 * only after a successful write, and unsealing reads it from there.
 */
#include "core/rollback/destination_seal.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/offload/mhl_generation.h"
#include "core/rollback/path_text.h"

namespace vesk::rollback {

namespace fs = std::filesystem;

namespace {

// Why the run's copies cannot be listed as verified; nullopt when all can.
std::optional<std::string> unverified(const RollbackRecord& run) {
    std::size_t failed = 0, unproven = 0;
    for (const RollbackEntry& entry : run.entries) {
        if (entry.original_path == entry.new_path) continue;  // no copy made
        // A failure outranks a missing proof: with 2 failed and 3 unproven copies, the reason
        // names only the 2.
        if (entry.status != EntryStatus::Done) ++failed;
        else if (!entry.copy || entry.copy->outcome != copy_outcome_verified) ++unproven;
    }
    if (failed > 0) return std::to_string(failed) + " file(s) were not copied";
    if (unproven > 0) return std::to_string(unproven) + " copies were not verified from the media";
    return std::nullopt;
}

// Size and time come from the disk now, the hashes from the record. The entry must hold a copy
// result, which the check made before sealing ensures.
Result<offload::CopiedFile> copied_file(const RollbackEntry& entry, offload::UtcSeconds hash_date) {
    struct stat st {};
    if (::lstat(entry.new_path.c_str(), &st) != 0) return fail(Error::io(errno, entry.new_path));
    return offload::CopiedFile{entry.new_path, static_cast<std::uint64_t>(st.st_size),
                               offload::utc_seconds(st.st_mtim), entry.copy->hashes, hash_date};
}

Result<offload::GenerationRequest> generation_request(const RollbackRecord& run, offload::UtcSeconds started) {
    offload::GenerationRequest request;
    request.started = started;
    request.tool_version = VESK_VERSION;
    const offload::UtcSeconds verified_by = offload::utc_now();
    for (const RollbackEntry& entry : run.entries) {
        if (entry.original_path == entry.new_path) continue;
        const fs::path folder = fs::absolute(entry.original_path).parent_path();
        // Each folder is listed once, in order of first use.
        if (std::ranges::find(request.source_folders, folder) == request.source_folders.end())
            request.source_folders.push_back(folder);
        request.files.push_back(VESK_TRY(copied_file(entry, verified_by)));
    }
    return request;
}

}  // namespace

SealOutcome seal_destination(RollbackRecord& run, const fs::path& destination, offload::UtcSeconds started) {
    if (auto why = unverified(run)) return {std::nullopt, "no ASC MHL generation was written: " + *why};
    // The lambda gives VESK_TRY a Result to return into, since the function itself returns a
    // SealOutcome.
    auto written = [&]() -> Result<offload::WrittenGeneration> {
        const auto request = VESK_TRY(generation_request(run, started));
        // A run whose entries all kept their path passes the check above with nothing counted, so
        // it is stopped here.
        if (request.files.empty()) return fail(Error(ErrorKind::Refused, "nothing was copied"));
        return offload::write_generation(fs::absolute(destination), request);
    }();
    if (!written) return {std::nullopt, "no ASC MHL generation was written: " + written.error().display()};
    run.mhl_generation = MhlGenerationRecord{written->number, written->file_name, written->c4};
    return {run.mhl_generation, std::nullopt};
}

Result<void> unseal_destination(const RollbackRecord& run, const fs::path& destination) {
    if (!run.mhl_generation) return {};
    const auto& g = *run.mhl_generation;
    return offload::remove_generation(destination, offload::WrittenGeneration{g.number, g.file_name, g.c4});
}

}  // namespace vesk::rollback
