#pragma once
// An existing ASC MHL history of a folder, read from its ascmhl folder: the generations (the
// manifests named "NNNN_….mhl", whoever wrote them), the chain, and per file the newest hash of
// each format that a generation recorded as good. A hash marked "failed" records what a check
// found, not what the file should hold, so it never replaces an earlier good one.
//
// What is wrong with the history without stopping it from being read is collected in
// `problems`: a manifest the chain lists that is missing or whose bytes no longer match the
// chain's C4 id, a path that would lead out of the folder (never read, never trusted).
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/offload/hash_format.h"
#include "core/offload/mhl_chain.h"
#include "core/result.h"

namespace vesk::offload {

struct MhlGeneration {
    unsigned long number = 0;
    std::string file_name;  // in the ascmhl folder
};

struct MhlRecordedHash {
    HashFormat format;
    std::string value;
    unsigned long generation = 0;  // the generation that recorded it
};

struct MhlRecordedFile {
    std::optional<std::uint64_t> size;        // as the newest generation that names the file says
    std::vector<MhlRecordedHash> hashes;      // newest good hash per format, in manifest order
    std::vector<std::string> other_formats;   // formats recorded that Vesk cannot compute (xxh32)
};

struct MhlHistory {
    std::vector<MhlGeneration> generations;   // by number, oldest first
    std::vector<MhlChainEntry> chain;
    std::vector<std::string> ignore_patterns;  // the newest generation's
    std::map<std::string, MhlRecordedFile, std::less<>> files;  // by path relative to the folder
    std::vector<std::string> problems;

    bool empty() const { return generations.empty() && chain.empty(); }
    // The highest generation number in the folder or its chain, 0 when there is none.
    unsigned long newest_number() const;
    const MhlRecordedFile* find(std::string_view path) const;
    // The newest good hash of the file in that format.
    std::optional<std::string> recorded(std::string_view path, HashFormat format) const;
};

// The generation number of a manifest's file name ("0012_D1_2024-03-14_102233Z.mhl" → 12): four
// or more digits, then the end of the name or '_', and ".mhl"; nullopt for other names (and for
// the "._" files macOS leaves on foreign drives).
std::optional<unsigned long> generation_number_of(std::string_view file_name);

// The history of `folder`: empty when it has no ascmhl folder. A manifest or chain that cannot
// be read or is not well-formed XML fails the whole load.
Result<MhlHistory> load_mhl_history(const std::filesystem::path& folder);

}  // namespace vesk::offload
