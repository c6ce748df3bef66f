#pragma once
// Reads a file from start to end in large chunks while the caller works on the chunk before:
// a reader thread fills one buffer as the caller hashes the other, so that the drive and the
// hashing both stay busy. The buffers are aligned for O_DIRECT.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace vesk::offload {

struct ChunkReadEnd {
    std::uint64_t bytes = 0;  // bytes handed to the consumer
    int error = 0;            // errno of the read that failed, 0 at the end of the file
};

// Reads `fd` from offset 0 with pread in chunks of `chunk_bytes` (a multiple of `alignment`)
// into buffers aligned to `alignment`, and calls `consume` with each chunk in order, on the
// caller's thread. With O_DIRECT a chunk shorter than asked ends the file. A read error ends the
// stream after the chunks before it were consumed.
ChunkReadEnd read_chunks(int fd, std::size_t chunk_bytes, std::size_t alignment,
                         const std::function<void(std::span<const std::byte>)>& consume);

}  // namespace vesk::offload
