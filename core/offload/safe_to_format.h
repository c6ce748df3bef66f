#pragma once
// Whether a card may be formatted after an offload, and if not, why: a pure function of what
// the run found, so the verdict is the same wherever it is shown (report, window) and can be
// checked case by case.
//
// Safe only when every file of the source folders has verified copies on at least
// `safe_copies` distinct drives (none of them the source's own), every copy proven from the
// media (not read back from the cache), no failure, an ASC MHL history written in every
// destination, no source file changed since the analysis and none incomplete (an MXF file
// that ends short of what its header promises). Otherwise every reason is given:
//
//   "only 1 verified copy of 12 files", "D2 is on the same drive as D1",
//   "3 copies read back from cache", "no ASC MHL history was written in D2",
//   "1 incomplete source file"
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "core/offload/read_back.h"

namespace vesk::offload {

inline constexpr unsigned default_safe_copies = 2;

struct CopyFacts {
    std::size_t destination = 0;  // index into OffloadFacts::destinations
    bool verified = false;        // the read-back hash equalled the streamed one
    ReadBackKind read_back = ReadBackKind::direct;
};

struct SourceFileFacts {
    std::filesystem::path path;
    dev_t device = 0;                   // st_dev of the source file
    std::vector<CopyFacts> copies;
    std::vector<std::string> failures;  // what went wrong with this file's copies, if anything
    bool unchanged = true;              // size and modification time as at the analysis
    // The file ends the way its header promises (MxfFile::complete()): a copy that stopped
    // half-way copies faithfully and verifies, yet the card is not the place to lose the rest.
    bool complete = true;
};

struct DestinationFacts {
    std::string name;  // as the reasons show it (the folder's path)
    dev_t device = 0;  // st_dev of the destination folder
    bool mhl_written = false;
};

struct OffloadFacts {
    std::vector<SourceFileFacts> files;
    std::vector<DestinationFacts> destinations;
    unsigned safe_copies = default_safe_copies;
};

struct SafeToFormat {
    bool safe = false;
    std::vector<std::string> reasons;  // empty when safe

    bool operator==(const SafeToFormat&) const = default;
};

SafeToFormat safe_to_format(const OffloadFacts& facts);

}  // namespace vesk::offload
