#pragma once
// The bytes of a copy streamed through Vesk's own buffer instead of copy_file_range, so that the
// copy is hashed on the way, from the one read of the source that the copy needs anyway. The
// buffer is one per copy and a run copies one file at a time, so a run holds at most
// `streamed_copy_buffer` bytes in flight however large its files.
#include <sys/types.h>

#include <cstddef>
#include <functional>

#include "core/offload/multi_hasher.h"

namespace vesk::rollback {

inline constexpr std::size_t streamed_copy_buffer = std::size_t{8} << 20;

// Called after each buffer written, with the bytes copied so far.
using StreamProgress = std::function<void(off_t copied)>;

// Copies everything from `in` (read from its current position to its end) to `out`, feeding
// `hasher` (when given) with exactly the bytes written. Returns 0, or the errno value of the
// read or write that failed.
int stream_copy(int in, int out, offload::MultiHasher* hasher, const StreamProgress& on_progress);

}  // namespace vesk::rollback
