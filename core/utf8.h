#pragma once
// UTF-8 for bytes that come from outside: file names and paths from the disk, strings from MXF
// headers, RegXML documents. Nothing here trusts its input to be well-formed.
//
// One rule for bytes that are not UTF-8, everywhere: each maximal subpart of an ill-formed
// sequence (the longest start of a well-formed sequence found there, else a single byte) is
// one error and becomes one U+FFFD. It is the practice the Unicode Standard recommends
// (chapter 3, "U+FFFD Substitution of Maximal Subparts") and the one browsers and most
// libraries follow, so a broken name reads the same here as in other tools:
//
//   "caf\xC3!"       -> "caf\uFFFD!"           a sequence cut short: one replacement
//   "\xED\xA0\x80"   -> "\uFFFD\uFFFD\uFFFD"   a surrogate: no prefix of it can start one
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vesk {

inline constexpr char32_t replacement_character = 0xFFFD;

// One step through text that may be broken: a scalar value, or a maximal ill-formed subpart.
struct Utf8Unit {
    char32_t code_point = replacement_character;  // U+FFFD when not valid
    std::uint8_t length = 1;                       // bytes taken, at least 1
    bool valid = false;
    bool incomplete = false;  // ill-formed only because the text ended inside the sequence
};

// The unit starting at text[pos]; pos must be inside the text. No overlong forms, surrogates
// or values above U+10FFFF are valid.
Utf8Unit utf8_unit_at(std::string_view text, std::size_t pos);

// Where a byte string stops being UTF-8: the length of the valid prefix and the length of the
// offending subpart (0 when the input ends inside a sequence).
struct Utf8Error {
    std::size_t valid_up_to = 0;
    std::size_t error_len = 0;

    // "invalid utf-8 sequence of 1 bytes from index 5", "incomplete utf-8 byte sequence from index 3"
    std::string message() const;
};

// Absent when `bytes` is well-formed UTF-8.
std::optional<Utf8Error> utf8_error(std::string_view bytes);

inline bool is_utf8(std::string_view bytes) { return !utf8_error(bytes).has_value(); }

// Calls valid(run) for every longest well-formed run and bad() for every ill-formed subpart,
// in text order.
template <typename Valid, typename Bad>
void for_each_utf8_run(std::string_view text, Valid&& valid, Bad&& bad) {
    while (!text.empty()) {
        const auto error = utf8_error(text);
        if (!error) {
            valid(text);
            return;
        }
        if (error->valid_up_to > 0) valid(text.substr(0, error->valid_up_to));
        bad();
        const std::size_t subpart = error->error_len ? error->error_len : text.size() - error->valid_up_to;
        text.remove_prefix(error->valid_up_to + subpart);
    }
}

// The text with every ill-formed subpart replaced by U+FFFD; valid text comes back unchanged.
std::string utf8_lossy(std::string_view bytes);

// Decodes the unit at text[pos] and advances pos past it; nothing for an ill-formed subpart
// (a caller replacing it writes one U+FFFD).
std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos);

void append_utf8(std::string& out, char32_t c);

// The Unicode White_Space property (tabs, line breaks, the space separators, NEL, …).
bool is_unicode_white_space(char32_t c);

// The text without Unicode white space at either end; ill-formed bytes count as non-space.
std::string_view trim_unicode_white_space(std::string_view text);

}  // namespace vesk
