/*
 * Turns the facts of a run into a verdict by collecting reasons against formatting; the card is
 * safe exactly when that list stays empty. One pass over the files counts the verified drives of
 * each and adds up the run's totals, then the reasons are appended in a fixed order. Nothing is
 * read from disk and no state outlives a call, so equal facts give equal text in equal order.
 */
#include "core/offload/safe_to_format.h"

#include <algorithm>
#include <map>
#include <set>

namespace vesk::offload {

namespace {

std::string counted(std::size_t n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// Copies that count: verified, proven from the media, on a drive other than the file's own;
// one per drive.
std::size_t verified_drives(const SourceFileFacts& file, const std::vector<DestinationFacts>& destinations) {
    std::set<dev_t> drives;
    for (const CopyFacts& copy : file.copies) {
        // The range check has to come first, because the index is used on the destinations right
        // below; a copy pointing past them is skipped like an unverified one.
        if (copy.destination >= destinations.size() || !copy.verified || !read_from_media(copy.read_back)) continue;
        const dev_t device = destinations[copy.destination].device;
        // A set of devices, not of destinations: for a file on device 3 with good copies on
        // devices 3, 5 and 5, the result is 1.
        if (device != file.device) drives.insert(device);
    }
    return drives.size();
}

void add_drive_reasons(const OffloadFacts& facts, std::vector<std::string>& reasons) {
    std::set<dev_t> source_drives;
    for (const auto& file : facts.files) source_drives.insert(file.device);
    for (std::size_t j = 0; j < facts.destinations.size(); ++j) {
        const DestinationFacts& d = facts.destinations[j];
        if (source_drives.contains(d.device)) reasons.push_back(d.name + " is on the same drive as the source");
        // Looks only at earlier destinations and stops at the first match, so three destinations
        // on one drive give two reasons, both naming the first of them.
        for (std::size_t i = 0; i < j; ++i) {
            if (facts.destinations[i].device == d.device) {
                reasons.push_back(d.name + " is on the same drive as " + facts.destinations[i].name);
                break;
            }
        }
    }
}

}  // namespace

SafeToFormat safe_to_format(const OffloadFacts& facts) {
    std::vector<std::string> reasons;
    if (facts.files.empty()) reasons.emplace_back("no files were copied");

    // Files short of copies, grouped by how many they have, fewest first.
    std::map<std::size_t, std::size_t> files_with;
    std::size_t cached = 0, failures = 0, changed = 0, incomplete = 0;
    for (const SourceFileFacts& file : facts.files) {
        const std::size_t drives = verified_drives(file, facts.destinations);
        // With safe_copies at 2, files on 0, 1, 1 and 2 drives leave {0: 1, 1: 2}, which reads "no
        // verified copy of 1 file" and "only 1 verified copy of 2 files".
        if (drives < facts.safe_copies) ++files_with[drives];
        // Counted even when the file has enough verified drives without this copy, so a single
        // cached copy holds back the verdict.
        cached += static_cast<std::size_t>(
            std::ranges::count(file.copies, ReadBackKind::cache, &CopyFacts::read_back));
        failures += file.failures.size();
        if (!file.unchanged) ++changed;
        if (!file.complete) ++incomplete;
    }
    for (const auto& [drives, files] : files_with) {
        const std::string of = " of " + counted(files, "file", "files");
        reasons.push_back(drives == 0 ? "no verified copy" + of
                                      : "only " + counted(drives, "verified copy", "verified copies") + of);
    }
    add_drive_reasons(facts, reasons);
    if (cached > 0) reasons.push_back(counted(cached, "copy", "copies") + " read back from cache");
    if (failures > 0) reasons.push_back(counted(failures, "failure", "failures"));
    for (const DestinationFacts& d : facts.destinations)
        if (!d.mhl_written) reasons.push_back("no ASC MHL history was written in " + d.name);
    if (changed > 0)
        reasons.push_back(counted(changed, "source file", "source files") + " changed since the analysis");
    if (incomplete > 0) reasons.push_back(counted(incomplete, "incomplete source file", "incomplete source files"));
    // Braced initializers are evaluated left to right, so empty() sees the list before it is moved
    // out.
    return {reasons.empty(), std::move(reasons)};
}

}  // namespace vesk::offload
