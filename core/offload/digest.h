#pragma once
// The hash of some bytes in one format, as text: lower-case hex in the canonical (big-endian)
// form that xxhsum, md5sum and sha1sum print, or a C4 id ("c4" and 88 base-58 characters).
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/offload/hash_format.h"

namespace vesk::offload {

struct Digest {
    HashFormat format;
    std::string text;

    bool operator==(const Digest&) const = default;
};

// One digest per format, in manifest order.
using Digests = std::vector<Digest>;

// The text of `format` among the digests; nullopt when it is not one of them.
inline std::optional<std::string> digest_of(const Digests& digests, HashFormat format) {
    auto it = std::ranges::find(digests, format, &Digest::format);
    if (it == digests.end()) return std::nullopt;
    return it->text;
}

}  // namespace vesk::offload
