#pragma once
// Whether an MXF file ends the way its header partition promises. A copy that stopped half-way
// (a pulled card, a failed transfer) keeps an intact header and reads like a good file; only
// its end shows it: OP-Atom writers close a file with a footer partition and a random index
// pack, and the essence is as long as its index says.
#include <cstdint>
#include <optional>
#include <string>

namespace vesk {

// Nothing for a complete file, else why it is not ("the file ends without its random index
// pack", "the essence holds 1,234 of the 5,678 bytes its index counts", …). Reads a few small
// pieces of the open file `fd` of `file_size` bytes with pread (its offset is left alone).
// `duration` is the essence's in seconds, when the header states it. A file whose header
// partition cannot be found is not judged here (its header fails first).
std::optional<std::string> incomplete_reason(int fd, std::uint64_t file_size, std::optional<double> duration);

}  // namespace vesk
