/*
 * Turns the bytes of a descriptor into paths through one buffer, in which start_ separates taken
 * text from text still to be taken. next_batch uses up complete entries with take, then calls fill
 * for more, which may block only while the batch is empty. Once ended_ or error_ is set, fill
 * reads no more.
 */
#include "tools/vesk-cli/path_list.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vesk::cli {

namespace {
constexpr std::size_t kReadSize = 65536;
}

bool PathList::more_ready() const {
    pollfd p{fd_, POLLIN, 0};
    for (;;) {
        const int n = ::poll(&p, 1, 0);
        // A closed pipe counts as ready too, so the read gets to see the end.
        if (n >= 0) return n > 0;
        if (errno != EINTR) return true;  // let the read find out
    }
}

bool PathList::fill(bool wait) {
    if (ended_ || error_) return false;
    if (!wait && !more_ready()) return false;
    // Dropping taken bytes first keeps the buffer to one unfinished entry plus one read.
    if (start_ > 0) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kReadSize);
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.data() + had, kReadSize);
        if (got >= 0) {
            buffer_.resize(had + static_cast<std::size_t>(got));
            if (got == 0) ended_ = true;
            return got > 0;
        }
        if (errno == EINTR) continue;
        buffer_.resize(had);
        error_ = errno;
        return false;
    }
}

bool PathList::take(std::vector<std::filesystem::path>& into) {
    for (;;) {
        const std::size_t end = buffer_.find(separator_, start_);
        if (end == std::string::npos) {
            // The last entry may lack its separator; a read error drops a partial one.
            if (!ended_ || start_ == buffer_.size()) return false;
            into.emplace_back(buffer_.substr(start_));
            start_ = buffer_.size();
            return true;
        }
        const std::size_t from = start_;
        start_ = end + 1;
        // Two separators in a row give end == from, and the empty entry is skipped.
        if (end > from) {
            into.emplace_back(buffer_.substr(from, end - from));
            return true;
        }
    }
}

std::vector<std::filesystem::path> PathList::next_batch(std::size_t most) {
    std::vector<std::filesystem::path> batch;
    while (batch.size() < most) {
        if (take(batch)) continue;
        // Nothing complete in the buffer: read more, waiting only while the batch is empty.
        if (!fill(batch.empty())) {
            // Picks up a last entry without a separator. If the batch already holds entries, that
            // one waits for the next call.
            if (batch.empty() && (ended_ || error_)) take(batch);
            break;
        }
    }
    return batch;
}

}  // namespace vesk::cli
