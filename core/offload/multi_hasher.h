#pragma once
// Hashes one stream of bytes in several formats at once, so that a file read once (from a card,
// or back from a copy) yields every digest asked for:
//
//   MultiHasher hasher({HashFormat::md5, HashFormat::xxh64});
//   while (auto chunk = next_chunk()) hasher.update(chunk);
//   Digests digests = hasher.finish();   // md5 first, then xxh64
//
// The xxHash family comes from libxxhash; MD5, SHA-1 and the SHA-512 under C4 from libcrypto.
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "core/offload/digest.h"
#include "core/offload/hash_format.h"

namespace vesk::offload {

class MultiHasher {
public:
    // The formats are sorted into manifest order; repeats count once. No formats hashes nothing.
    explicit MultiHasher(HashFormats formats);
    MultiHasher(MultiHasher&&) noexcept;
    MultiHasher& operator=(MultiHasher&&) noexcept;
    ~MultiHasher();

    const HashFormats& formats() const;

    void update(std::span<const std::byte> bytes);
    void update(std::string_view bytes) { update(std::as_bytes(std::span(bytes.data(), bytes.size()))); }

    // The digests of everything fed so far, one per format in manifest order. The hasher starts
    // over afterwards, so it can hash the next file.
    Digests finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The digests of bytes held in memory.
Digests hash_bytes(const HashFormats& formats, std::string_view bytes);

}  // namespace vesk::offload
