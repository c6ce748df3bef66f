#pragma once
// How far a rollback of a job has got, as its card shows it while the rollback runs: files
// handled of the run's files, and, while a copy is compared with its original before the copy is
// deleted (large camera files take seconds each), the bytes compared of that copy.
#include <cstdint>

namespace vesk {

struct UndoProgressView {
    std::uint64_t done = 0;
    std::uint64_t total = 0;  // 0 until the rollback has read its journal
    bool comparing = false;
    std::uint64_t bytes_compared = 0;
    std::uint64_t bytes_total = 0;
    bool operator==(const UndoProgressView&) const = default;
};

}  // namespace vesk
