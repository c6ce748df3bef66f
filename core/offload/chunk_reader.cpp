/*
 * Passes file chunks between two threads through two shared slots. The reader thread fills a slot
 * with pread and sets full; the calling thread waits for that, consumes the slot and clears full.
 * Both step through the slots in the same alternating order, so chunks arrive in file order. A
 * slot marked last ends both loops, and stop ends the reader when the consumer throws.
 */
#include "core/offload/chunk_reader.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

namespace vesk::offload {

namespace {

struct FreeAligned {
    void operator()(std::byte* p) const { std::free(p); }
};
using AlignedBuffer = std::unique_ptr<std::byte, FreeAligned>;

AlignedBuffer aligned_buffer(std::size_t alignment, std::size_t bytes) {
    void* p = std::aligned_alloc(alignment, bytes);
    if (!p) throw std::bad_alloc();
    return AlignedBuffer(static_cast<std::byte*>(p));
}

struct Slot {
    AlignedBuffer buffer;
    std::size_t size = 0;
    int error = 0;
    bool full = false;  // filled by the reader, not yet consumed
    bool last = false;  // nothing follows this slot
};

}  // namespace

ChunkReadEnd read_chunks(int fd, std::size_t chunk_bytes, std::size_t alignment,
                         const std::function<void(std::span<const std::byte>)>& consume) {
    std::array<Slot, 2> slots;
    // Allocated before the thread starts, so that a bad_alloc here leaves no thread to join.
    for (Slot& slot : slots) slot.buffer = aligned_buffer(alignment, chunk_bytes);
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;  // the consumer gave up (it threw)

    // Fills the slots in turn; each pread goes on while the other slot is consumed.
    std::thread reader([&] {
        std::uint64_t offset = 0;
        for (std::size_t index = 0;; index ^= 1) {
            Slot& slot = slots[index];
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return !slot.full || stop; });
                if (stop) return;
            }
            // The buffer is filled without the lock: while full is false the consumer does not
            // touch this slot.
            std::size_t filled = 0;
            int error = 0;
            while (filled < chunk_bytes) {
                const ssize_t n = ::pread(fd, slot.buffer.get() + filled, chunk_bytes - filled,
                                          static_cast<off_t>(offset + filled));
                if (n < 0) {
                    if (errno == EINTR) continue;
                    error = errno;
                    break;
                }
                if (n == 0) break;
                filled += static_cast<std::size_t>(n);
                // With O_DIRECT the next read must start aligned; a short read is the end.
                if (filled % alignment != 0) break;
            }
            offset += filled;
            std::lock_guard lock(mutex);
            slot.size = filled;
            slot.error = error;
            // A file of exactly two chunks needs a third, empty slot to report its end, since a
            // full chunk does not show whether more follows.
            slot.last = error != 0 || filled < chunk_bytes;
            slot.full = true;
            changed.notify_all();
            if (slot.last) return;
        }
    });

    ChunkReadEnd end;
    try {
        for (std::size_t index = 0;; index ^= 1) {
            Slot& slot = slots[index];
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return slot.full; });
            }
            // Bytes read before an error in the same chunk are still handed over; an empty last
            // slot is not.
            if (slot.size > 0) consume(std::span<const std::byte>(slot.buffer.get(), slot.size));
            end.bytes += slot.size;
            // Copied before full is cleared, since the reader may refill the slot from then on.
            const bool last = slot.last;
            end.error = slot.error;
            {
                std::lock_guard lock(mutex);
                slot.full = false;
                changed.notify_all();
            }
            if (last) break;
        }
    } catch (...) {
        {
            std::lock_guard lock(mutex);
            // Wakes a reader waiting for a free slot; one inside pread returns from it first. The
            // join has to precede the rethrow, as the thread uses this call's slots and mutex.
            stop = true;
            changed.notify_all();
        }
        reader.join();
        throw;
    }
    reader.join();
    return end;
}

}  // namespace vesk::offload
