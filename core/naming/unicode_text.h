#pragma once
// Small UTF-8 helpers for naming: package names come from headers and paths from the disk, so
// neither is trusted to be well-formed; every helper here copes with broken sequences.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

// Decodes the scalar value starting at text[pos] and advances pos past it. On a malformed
// sequence returns nothing and advances pos past the longest prefix that could have begun a
// valid sequence (at least one byte), so a caller can replace it with one U+FFFD.
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos);

void append_utf8(std::string& out, char32_t c);

// The Unicode White_Space property (tabs, line breaks, the space separators, NEL, …).
bool is_unicode_white_space(char32_t c);

// The text without Unicode white space at either end; malformed bytes count as non-space.
std::string_view trim_unicode_white_space(std::string_view text);

// The text with every malformed sequence replaced by U+FFFD; valid text comes back unchanged.
std::string to_valid_utf8(std::string_view text);

// At most the first / last `count` scalar values of the text (a malformed sequence counts as one).
std::string_view first_chars(std::string_view text, std::size_t count);
std::string_view last_chars(std::string_view text, std::size_t count);

}  // namespace vesk
