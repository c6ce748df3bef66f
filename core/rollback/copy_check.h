#pragma once
// What a copy run knows of each copy it made: the hashes of the bytes it wrote, and, once the
// copy was read back from its drive, how it was read and what that showed. Written in the
// copy's journal entry as "copy": {"hashes": {"xxh64": "…"}, "read_back": "direct",
// "outcome": "verified"}; entries written before copies were hashed have none, and undo then
// compares the copy with its original only.
#include <optional>
#include <string>

#include "core/offload/digest.h"
#include "core/offload/hash_format.h"

namespace vesk {

// The outcomes a copy's check can have, as written.
inline constexpr const char* copy_outcome_verified = "verified";  // read back from the media, hashes equal
inline constexpr const char* copy_outcome_cache = "unverified";   // read back from cache only
inline constexpr const char* copy_outcome_mismatch = "mismatch";  // read back with another hash

// How a copy run checks its copies.
struct CopyChecking {
    offload::HashFormats formats{offload::default_hash_format};  // none: copies are not hashed
    // Read each source again, past the cache, once its copy is verified: a card or reader that
    // returns bad bytes gives another hash the second time.
    bool verify_source = false;
    // Distinct drives a card's files must have verified copies on before it is safe to format.
    unsigned safe_copies = 2;
};

struct CopyCheck {
    offload::Digests hashes;               // of the bytes written, in manifest order
    std::optional<std::string> read_back;  // "direct", "evicted" or "cache"
    std::optional<std::string> outcome;    // one of the words above

    bool operator==(const CopyCheck&) const = default;
};

}  // namespace vesk
