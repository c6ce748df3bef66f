#include "core/rollback/streamed_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <span>

namespace vesk::rollback {

namespace {

// Only a hint: the kernel starts writing the buffer out now, so the fsync that makes the copy
// durable finds little left to do. A file system that cannot is still synced by that fsync.
void start_writeback(int out, off_t offset, off_t length) {
    ::sync_file_range(out, offset, length, SYNC_FILE_RANGE_WRITE);
}

// The whole of a read buffer written; 0 or the errno value.
int write_all(int out, const std::byte* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t w = ::write(out, data + done, size - done);
        if (w < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(w);
    }
    return 0;
}

// Fills the buffer as far as the file goes: a card reader that answers in small pieces still
// makes full buffers, which keeps writes and hashing in large steps. The bytes read, or -errno.
ssize_t read_full(int in, std::byte* data, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(in, data + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -errno;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

}  // namespace

int stream_copy(int in, int out, offload::MultiHasher* hasher, const StreamProgress& on_progress) {
    ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    const auto buffer = std::make_unique_for_overwrite<std::byte[]>(streamed_copy_buffer);
    off_t copied = 0;
    for (;;) {
        const ssize_t n = read_full(in, buffer.get(), streamed_copy_buffer);
        if (n < 0) return static_cast<int>(-n);
        if (n == 0) return 0;
        if (int error = write_all(out, buffer.get(), static_cast<std::size_t>(n)); error != 0) return error;
        // Hashed once written: the hash then stands for bytes that are in the copy.
        if (hasher) hasher->update(std::span<const std::byte>(buffer.get(), static_cast<std::size_t>(n)));
        start_writeback(out, copied, n);
        copied += n;
        if (on_progress) on_progress(copied);
        if (static_cast<std::size_t>(n) < streamed_copy_buffer) return 0;
    }
}

}  // namespace vesk::rollback
