/*
 * Scans bytes from left to right with one strict decoder shared by a repairing copy and a yes/no
 * check. The decoder returns a whole sequence's length, or 0 with the number of bytes to give up
 * on. Either way at least one byte is consumed, so the copying loop ends on any input.
 */
#include "core/utf8_text.h"

namespace vesk {

namespace {

// Length of the well-formed UTF-8 sequence starting at i, or 0 with `bad` set to the length
// of the maximal ill-formed prefix to replace (at least 1).
std::size_t sequence_length(std::string_view s, std::size_t i, std::size_t& bad) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b = byte(i);
    bad = 1;
    if (b < 0x80) return 1;
    std::size_t need;
    // Only the second byte's range narrows: E0 needs A0 or more (no overlong forms), ED at most 9F
    // (no surrogates), F4 at most 8F (nothing past U+10FFFF).
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) need = 1;
    else if (b == 0xE0) need = 2, lo = 0xA0;
    else if (b >= 0xE1 && b <= 0xEC) need = 2;
    else if (b == 0xED) need = 2, hi = 0x9F;
    else if (b >= 0xEE && b <= 0xEF) need = 2;
    else if (b == 0xF0) need = 3, lo = 0x90;
    else if (b >= 0xF1 && b <= 0xF3) need = 3;
    else if (b == 0xF4) need = 3, hi = 0x8F;
    else return 0;
    for (std::size_t k = 1; k <= need; ++k) {
        if (i + k >= s.size()) return 0;
        unsigned char c = byte(i + k);
        unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
        if (c < l || c > h) return 0;
        // E2 82 41 fails at k = 2 with bad = 2: one replacement, then 41 is read afresh.
        bad = k + 1;
    }
    return need + 1;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t bad = 1;
        if (std::size_t n = sequence_length(bytes, i, bad)) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            out.append("\xEF\xBF\xBD");
            i += bad;
        }
    }
    return out;
}

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t bad = 1;
        std::size_t n = sequence_length(bytes, i, bad);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace vesk
