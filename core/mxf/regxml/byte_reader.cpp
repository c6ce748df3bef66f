// The two ByteReader implementations: a buffered file descriptor and a memory view.
#include <unistd.h>
#include "core/result.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "core/error.h"
#include "core/mxf/regxml/byte_reader.h"

namespace vesk::regxml {

namespace {

// The errno is kept, so the caller can name the file it came from.
std::unexpected<Error> read_error(int err) { return fail(Error(ErrorKind::MxfNative, "read error: ", err)); }

}  // namespace

// Loops until n bytes are copied or the input ends, so a short count means end of input, never a
// short system read. An error drops the count of what was already copied.
Result<std::size_t> FdReader::read(void* into, std::size_t n) {
    auto* dst = static_cast<unsigned char*>(into);
    std::size_t done = 0;
    while (done < n) {
        if (pos_ == len_) {
            // Large requests bypass the buffer; small ones refill it.
            if (n - done >= sizeof buffer_) {
                ssize_t got = ::read(fd_, dst + done, n - done);
                if (got < 0) {
                    // A signal interrupted the call before it moved any data, so repeating it
                    // loses nothing.
                    if (errno == EINTR) continue;
                    return read_error(errno);
                }
                if (got == 0) break;
                done += static_cast<std::size_t>(got);
                continue;
            }
            ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
            if (got < 0) {
                if (errno == EINTR) continue;
                return read_error(errno);
            }
            if (got == 0) break;
            pos_ = 0;
            len_ = static_cast<std::size_t>(got);
        }
        // With 4 bytes buffered and 10 wanted, this pass copies 4, and the next one finds the
        // buffer empty and refills it for the other 6.
        std::size_t take = std::min(n - done, len_ - pos_);
        std::memcpy(dst + done, buffer_ + pos_, take);
        pos_ += take;
        done += take;
    }
    return done;
}

Result<void> FdReader::skip(std::uint64_t n) {
    std::size_t buffered = len_ - pos_;
    if (n <= buffered) {
        pos_ += static_cast<std::size_t>(n);
        return {};
    }
    // The descriptor already stands after the buffered bytes, so only the rest is moved over:
    // skipping 300 with 100 buffered seeks by 200.
    n -= buffered;
    pos_ = len_ = 0;
    // Seek when the descriptor allows it; a pipe is read through instead.
    if (n <= static_cast<std::uint64_t>(INT64_MAX) && ::lseek(fd_, static_cast<off_t>(n), SEEK_CUR) >= 0) return {};
    while (n > 0) {
        ssize_t got = ::read(fd_, buffer_, static_cast<std::size_t>(std::min<std::uint64_t>(n, sizeof buffer_)));
        if (got < 0) {
            if (errno == EINTR) continue;
            return read_error(errno);
        }
        // Input that ends during the skip is no error; the next read returns 0.
        if (got == 0) break;
        n -= static_cast<std::uint64_t>(got);
    }
    return {};
}

// One pread at offset_, which moves on by what arrived. The count may be short; 0 means end of
// file.
Result<std::size_t> FileReader::pread_some(void* into, std::size_t n) {
    // A skip may have gone past any offset the system accepts; no file reaches that far.
    if (offset_ > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) - n) return 0;
    for (;;) {
        const ssize_t got = ::pread(fd_, into, n, static_cast<off_t>(offset_));
        if (got >= 0) {
            offset_ += static_cast<std::uint64_t>(got);
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) return read_error(errno);
    }
}

std::size_t FileReader::refill_size() const {
    if (expected_end_ <= offset_) return first_chunk_;
    // With the default first chunk and 100000 announced bytes left, this gives 65536, then 34464;
    // 5000 left still gives 16384. The inner max keeps the upper bound from falling below the
    // lower one when the first chunk exceeds kMaxRefill, as clamp requires.
    return static_cast<std::size_t>(
        std::clamp<std::uint64_t>(expected_end_ - offset_, first_chunk_, std::max(first_chunk_, kMaxRefill)));
}

Result<std::size_t> FileReader::read(void* into, std::size_t n) {
    auto* dst = static_cast<unsigned char*>(into);
    std::size_t done = 0;
    while (done < n) {
        if (pos_ == len_) {
            const std::size_t refill = refill_size();
            // A request at least as large as a refill goes straight to its destination.
            if (n - done >= refill) {
                const std::size_t got = VESK_TRY(pread_some(dst + done, n - done));
                if (got == 0) break;
                done += got;
                continue;
            }
            // The buffer only grows and may be larger than this refill, so len_, not its size,
            // marks where valid bytes end. Nothing unread is lost, since pos_ equals len_ here.
            if (buffer_.size() < refill) buffer_.resize(refill);
            const std::size_t got = VESK_TRY(pread_some(buffer_.data(), refill));
            if (got == 0) break;
            pos_ = 0;
            len_ = got;
        }
        const std::size_t take = std::min(n - done, len_ - pos_);
        std::memcpy(dst + done, buffer_.data() + pos_, take);
        pos_ += take;
        done += take;
    }
    return done;
}

Result<void> FileReader::skip(std::uint64_t n) {
    const std::size_t buffered = len_ - pos_;
    if (n <= buffered) {
        pos_ += static_cast<std::size_t>(n);
        return {};
    }
    n -= buffered;
    pos_ = len_ = 0;
    // Past the end the next read returns 0, as it would after a seek.
    offset_ = n > std::numeric_limits<std::uint64_t>::max() - offset_ ? std::numeric_limits<std::uint64_t>::max()
                                                                      : offset_ + n;
    return {};
}

void FileReader::expect(std::uint64_t n) {
    // offset_ lies past the unread buffered bytes, so they are taken off to get the caller's
    // position. With 16384 fetched and 1000 consumed, expect(50000) ends at 51000, and the next
    // refill asks for 34616.
    const std::uint64_t position = offset_ - (len_ - pos_);
    expected_end_ = n > std::numeric_limits<std::uint64_t>::max() - position ? std::numeric_limits<std::uint64_t>::max()
                                                                              : position + n;
}

Result<std::size_t> MemoryReader::read(void* into, std::size_t n) {
    // pos_ never passes the size of the data, so the subtraction cannot wrap.
    std::size_t take = std::min(n, data_.size() - pos_);
    if (take > 0) std::memcpy(into, data_.data() + pos_, take);
    pos_ += take;
    return take;
}

Result<void> MemoryReader::skip(std::uint64_t n) {
    // The minimum is taken in 64 bits before narrowing, so a huge n stops at the end of the data.
    pos_ += static_cast<std::size_t>(std::min<std::uint64_t>(n, data_.size() - pos_));
    return {};
}

}  // namespace vesk::regxml
