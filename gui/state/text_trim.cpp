#include "gui/state/text_trim.h"

#include <cstdint>
#include <optional>

namespace vesk {

namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// The code point starting at text[i] and its length; nothing for a byte that starts no
// well-formed sequence (such bytes are never white space and stop the trim).
std::optional<std::pair<char32_t, std::size_t>> decode_at(std::string_view text, std::size_t i) {
    auto b = static_cast<unsigned char>(text[i]);
    std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > text.size()) return std::nullopt;
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        auto cont = static_cast<unsigned char>(text[i + k]);
        if ((cont >> 6) != 0x2) return std::nullopt;
        c = (c << 6) | (cont & 0x3F);
    }
    return std::pair{c, len};
}

// Where the code point that ends just before `end` starts.
std::size_t start_before(std::string_view text, std::size_t end) {
    std::size_t i = end - 1;
    while (i > 0 && end - i < 4 && (static_cast<unsigned char>(text[i]) >> 6) == 0x2) --i;
    return i;
}

}  // namespace

std::string trim_white_space(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        auto cp = decode_at(text, begin);
        if (!cp || !is_white_space(cp->first)) break;
        begin += cp->second;
    }
    std::size_t end = text.size();
    while (end > begin) {
        std::size_t start = start_before(text, end);
        if (start < begin) break;
        auto cp = decode_at(text, start);
        if (!cp || start + cp->second != end || !is_white_space(cp->first)) break;
        end = start;
    }
    return std::string(text.substr(begin, end - begin));
}

}  // namespace vesk
