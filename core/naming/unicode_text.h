#pragma once
// Cutting text by characters for naming: package names come from headers and paths from the
// disk, so neither is trusted to be well-formed (an ill-formed subpart counts as one
// character, as everywhere in core/utf8.h).
#include <cstddef>
#include <string>
#include <string_view>

#include "core/utf8.h"

namespace vesk {

// The text in Unicode Normalization Form C (composed: "e" + U+0301 becomes "é"), so that names
// that look the same are the same bytes; bytes that are not UTF-8 stay as they are, and ASCII
// text costs one scan.
std::string to_nfc(std::string_view text);
// The same on the text from `from` on.
void to_nfc_in_place(std::string& text, std::size_t from = 0);

// At most the first / last `count` scalar values of the text.
std::string_view first_chars(std::string_view text, std::size_t count);
std::string_view last_chars(std::string_view text, std::size_t count);

}  // namespace vesk
