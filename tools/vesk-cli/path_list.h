#pragma once
// A list of paths read from a file or a pipe, one per entry (ended by a separator byte), taken
// in batches of what has arrived: a list that is all there (a file, a fast `find`) comes in
// large batches that are read in parallel, a list that trickles in comes entry by entry, each
// as soon as it arrives.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace vesk::cli {

class PathList {
public:
    // Reads from `fd`, which stays the caller's.
    PathList(int fd, char separator) : fd_(fd), separator_(separator) {}

    // The next entries, at most `most`, empty ones left out: what has arrived already, or, when
    // nothing has, the next entry once it comes. Empty at the end of the list or after a read
    // error (error() then tells which).
    std::vector<std::filesystem::path> next_batch(std::size_t most);

    // The errno of the read that failed, or 0.
    int error() const { return error_; }

private:
    // Reads what there is to read; waits for it only when `wait`. False at the end or an error.
    bool fill(bool wait);
    bool more_ready() const;
    // Takes one complete entry from the buffer, or the rest at the end; false when none.
    bool take(std::vector<std::filesystem::path>& into);

    int fd_;
    char separator_;
    std::string buffer_;
    std::size_t start_ = 0;  // of the first entry not yet taken
    bool ended_ = false;
    int error_ = 0;
};

}  // namespace vesk::cli
