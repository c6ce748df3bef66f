#pragma once
// Sealing a destination with the next generation of its ASC MHL history, and taking that
// generation back when its run is undone.
//
// write_generation writes "<destination>/ascmhl/NNNN_<folder name>_<YYYY-MM-DD>_<HHMMSS>Z.mhl",
// numbered after every generation already there (whichever tool wrote it), then adds it to
// ascmhl/ascmhl_chain.xml with the C4 id of its bytes. The manifest is written before the chain
// names it and removed only after the chain no longer does, so a crash never leaves the chain
// pointing at a missing manifest; both are written through a synced temporary file, the manifest
// under a name no other file holds, and a manifest once written is never changed. Two Vesk runs
// sealing the same destination take turns (a lock on the ascmhl folder).
//
//   auto written = VESK_TRY(write_generation(dest, {.started = run_start, .tool_version = "0.1.0",
//                                                   .source_folders = {card}, .files = copies}));
//   ...
//   VESK_TRY_VOID(remove_generation(dest, written));   // undo, while it is still the newest
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/offload/digest.h"
#include "core/offload/utc_time.h"
#include "core/result.h"

namespace vesk::offload {

struct CopiedFile {
    std::filesystem::path path;     // relative to the destination (an absolute path inside it is made so)
    std::uint64_t size = 0;
    UtcSeconds last_modification{};
    Digests digests;                // of the bytes read back from the drive
    UtcSeconds hash_date{};
};

struct GenerationRequest {
    UtcSeconds started{};           // the run's start, taken once: the manifest's name and creation date
    std::string tool_version;
    std::vector<std::filesystem::path> source_folders;
    std::vector<CopiedFile> files;  // in the order they are to be listed
    std::string host_name;          // empty: this machine's name
};

struct WrittenGeneration {
    unsigned long number = 0;
    std::string file_name;          // in the destination's ascmhl folder
    std::string c4;                 // C4 id of the manifest's bytes, as the chain records it
};

// Writes the next generation of the destination's history listing the files. Each hash is
// marked "original" for a file the history did not know, else "verified" or "failed" by the
// newest good hash the history holds of it in that format (a format the history lacks for a
// known file follows the file's other formats). The ignore patterns are the newest
// generation's, with Vesk's own (default_ignore_patterns) added.
//
// Refused before anything is written: a path that cannot be recorded faithfully (outside the
// destination, not UTF-8, control characters), an existing history that cannot be read.
Result<WrittenGeneration> write_generation(const std::filesystem::path& destination, const GenerationRequest& request);

// Removes that generation and its chain entry (and the ascmhl folder, when nothing else is left
// in it). Refused, with nothing removed, when a later generation exists ("… was written after
// …; undo that first") or the manifest is no longer the one written. A generation already gone
// (an undo interrupted after the chain entry went) is not an error.
Result<void> remove_generation(const std::filesystem::path& destination, const WrittenGeneration& generation);

}  // namespace vesk::offload
