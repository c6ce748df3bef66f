#include "core/utf8.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk {

Utf8Unit utf8_unit_at(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return {lead, 1, true, false};
    std::uint8_t need;
    char32_t value;
    unsigned char lo = 0x80, hi = 0xBF;  // bounds of the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        value = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;  // no overlong forms
        if (lead == 0xED) hi = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        value = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        return {};  // C0, C1, F5-FF and stray continuation bytes never start a sequence
    }
    for (std::uint8_t k = 1; k <= need; ++k) {
        if (pos + k >= text.size()) return {replacement_character, k, false, true};
        const unsigned char c = byte(pos + k);
        if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return {replacement_character, k, false, false};
        value = value << 6 | (c & 0x3F);
    }
    return {value, static_cast<std::uint8_t>(need + 1), true, false};
}

std::string Utf8Error::message() const {
    if (error_len == 0) return "incomplete utf-8 byte sequence from index " + std::to_string(valid_up_to);
    return "invalid utf-8 sequence of " + std::to_string(error_len) + " bytes from index " +
           std::to_string(valid_up_to);
}

std::optional<Utf8Error> utf8_error(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Plain ASCII runs are the common case (XML markup, camera file names): sixteen or
        // eight bytes at a time while no high bit is set.
#if defined(__SSE2__)
        while (i + 16 <= bytes.size() &&
               _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes.data() + i))) == 0)
            i += 16;
#endif
        while (i + 8 <= bytes.size()) {
            std::uint64_t word;
            std::memcpy(&word, bytes.data() + i, 8);
            if (word & 0x8080808080808080ull) break;
            i += 8;
        }
        if (i >= bytes.size()) break;
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const Utf8Unit unit = utf8_unit_at(bytes, i);
        if (!unit.valid) return Utf8Error{i, unit.incomplete ? 0u : unit.length};
        i += unit.length;
    }
    return std::nullopt;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for_each_utf8_run(bytes, [&](std::string_view run) { out.append(run); }, [&] { out.append("\xEF\xBF\xBD"); });
    return out;
}

std::optional<char32_t> decode_utf8(std::string_view text, std::size_t& pos) {
    const Utf8Unit unit = utf8_unit_at(text, pos);
    pos += unit.length;
    if (!unit.valid) return std::nullopt;
    return unit.code_point;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool is_unicode_white_space(char32_t c) {
    switch (c) {
        case 0x0009: case 0x000A: case 0x000B: case 0x000C: case 0x000D:
        case 0x0020: case 0x0085: case 0x00A0: case 0x1680:
        case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

namespace {

// Bytes of the white space character that starts at text[i] (0 when there is none).
std::size_t space_at(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;  // the common case, without decoding
    if (c < 0x80) return 0;
    const Utf8Unit unit = utf8_unit_at(text, i);
    return unit.valid && is_unicode_white_space(unit.code_point) ? unit.length : 0;
}

// Bytes of the white space character that ends at text[end - 1] (0 when there is none). A
// well-formed character is never part of an ill-formed subpart, so looking back gives what
// reading forward would.
std::size_t space_before(std::string_view text, std::size_t begin, std::size_t end) {
    for (std::size_t len = 1; len <= 3 && len <= end - begin; ++len)
        if (space_at(text, end - len) == len) return len;
    return 0;
}

}  // namespace

std::string_view trim_unicode_white_space(std::string_view text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end) {
        const std::size_t n = space_at(text, begin);
        if (n == 0) break;
        begin += n;
    }
    while (end > begin) {
        const std::size_t n = space_before(text, begin, end);
        if (n == 0) break;
        end -= n;
    }
    return text.substr(begin, end - begin);
}

}  // namespace vesk
