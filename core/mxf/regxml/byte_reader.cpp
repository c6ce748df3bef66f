// The two ByteReader implementations: a buffered file descriptor and a memory view.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/error.h"
#include "core/mxf/regxml/byte_reader.h"

namespace vesk::regxml {

namespace {

std::unexpected<std::string> read_error(int err) { return std::unexpected("read error: " + os_error_text(err)); }

}  // namespace

std::expected<std::size_t, std::string> FdReader::read(void* into, std::size_t n) {
    auto* dst = static_cast<unsigned char*>(into);
    std::size_t done = 0;
    while (done < n) {
        if (pos_ == len_) {
            // Large requests bypass the buffer; small ones refill it.
            if (n - done >= sizeof buffer_) {
                ssize_t got = ::read(fd_, dst + done, n - done);
                if (got < 0) {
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
        std::size_t take = std::min(n - done, len_ - pos_);
        std::memcpy(dst + done, buffer_ + pos_, take);
        pos_ += take;
        done += take;
    }
    return done;
}

std::expected<void, std::string> FdReader::skip(std::uint64_t n) {
    std::size_t buffered = len_ - pos_;
    if (n <= buffered) {
        pos_ += static_cast<std::size_t>(n);
        return {};
    }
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
        if (got == 0) break;
        n -= static_cast<std::uint64_t>(got);
    }
    return {};
}

std::expected<std::size_t, std::string> MemoryReader::read(void* into, std::size_t n) {
    std::size_t take = std::min(n, data_.size() - pos_);
    if (take > 0) std::memcpy(into, data_.data() + pos_, take);
    pos_ += take;
    return take;
}

std::expected<void, std::string> MemoryReader::skip(std::uint64_t n) {
    pos_ += static_cast<std::size_t>(std::min<std::uint64_t>(n, data_.size() - pos_));
    return {};
}

}  // namespace vesk::regxml
