#pragma once
// UTF-8 checks for text that comes from outside: file names and RegXML bytes. (Lossy decoding for
// display is utf8_lossy in core/rollback/path_text.h.)
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

// Where a byte string stops being UTF-8: the length of the valid prefix and the number of bytes
// of the offending sequence (0 when the input ends inside a sequence).
struct Utf8Error {
    std::size_t valid_up_to = 0;
    std::size_t error_len = 0;

    // "invalid utf-8 sequence of 1 bytes from index 5", "incomplete utf-8 byte sequence from index 3"
    std::string message() const;
};

// Absent when `bytes` is well-formed UTF-8 (no overlong forms, no surrogates, at most U+10FFFF).
std::optional<Utf8Error> utf8_error(std::string_view bytes);

inline bool is_utf8(std::string_view bytes) { return !utf8_error(bytes).has_value(); }

}  // namespace vesk
