/*
 * Turns the raw bytes of MXF values into RegXML text. The put_ functions write into memory the
 * caller supplies and return the new end, so pieces chain by passing each end on as the next
 * start; none adds a terminating NUL. Appending identifiers, time stamps and rationals goes
 * through a stack buffer sized by the kMax constants, while hex and strings first grow the output
 * to an upper bound and then cut it back. Fixed forms take a bare pointer and check no length, so
 * the caller must have 16, 32 or 8 readable bytes there.
 */
#include "core/mxf/regxml/value_text.h"

#include "core/utf8.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk::regxml {

namespace {

constexpr char kHex[] = "0123456789abcdef";

// The writers below fill a small stack buffer and append it once: one capacity check per
// value instead of one per character.
// Sixteen bytes as thirty-two hex digits (labels, UUIDs and UMIDs are made of such blocks).
void hex_block(char* d, const std::uint8_t* p) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // The shift works on 16-bit lanes, so bits of the neighbouring byte slide into each high
    // nibble; the mask removes them.
    const __m128i nibble = _mm_set1_epi8(0x0f);
    const __m128i hi = _mm_and_si128(_mm_srli_epi16(v, 4), nibble);
    const __m128i lo = _mm_and_si128(v, nibble);
    // '0' + n, and 'a' - 10 + n for n above 9.
    const auto digits = [](__m128i n) {
        const __m128i letter = _mm_cmpgt_epi8(n, _mm_set1_epi8(9));
        // For n = 10 this adds 48 and then 39, giving 97, which is 'a'; for n = 9 the mask is zero
        // and the result stays '9'.
        return _mm_add_epi8(_mm_add_epi8(n, _mm_set1_epi8('0')), _mm_and_si128(letter, _mm_set1_epi8('a' - '0' - 10)));
    };
    // Interleaving with hi first puts each byte's high digit before its low one; the low half of
    // the input gives the first 16 characters, the high half the rest.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), digits(_mm_unpacklo_epi8(hi, lo)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), digits(_mm_unpackhi_epi8(hi, lo)));
#else
    for (int i = 0; i < 16; ++i) {
        d[2 * i] = kHex[p[i] >> 4];
        d[2 * i + 1] = kHex[p[i] & 15];
    }
#endif
}

// Takes whole 16-byte blocks through hex_block and the remaining 0 to 15 bytes one at a time;
// exactly 2n characters are written.
char* hex_digits(char* d, const std::uint8_t* p, std::size_t n) {
    for (; n >= 16; n -= 16, p += 16, d += 32) hex_block(d, p);
    for (std::size_t i = 0; i < n; ++i) {
        *d++ = kHex[p[i] >> 4];
        *d++ = kHex[p[i] & 15];
    }
    return d;
}

char* put_text(char* d, std::string_view text) {
    std::memcpy(d, text.data(), text.size());
    return d + text.size();
}

// Four-byte groups of hex digits separated by dots; `groups` is a multiple of four.
char* put_dotted_groups(char* d, const std::uint8_t* p, int groups) {
    char hex[32];
    for (int g = 0; g < groups; ++g) {
        // One converted block serves four groups, so the buffer is refilled at groups 0 and 4.
        // Group 5 of a UMID, for example, is hex + 8 of the block that starts at byte 16.
        if (g % 4 == 0) hex_block(hex, p + 4 * g);
        if (g) *d++ = '.';
        std::memcpy(d, hex + 8 * (g % 4), 8);
        d += 8;
    }
    return d;
}

// The width is a minimum: 5 at width 2 gives "05", while a longer number keeps all its digits.
// Buffer sizes must therefore allow for the largest value, not for the width.
char* put_uint(char* d, unsigned v, int width) {
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    for (int pad = width - static_cast<int>(end - buf); pad > 0; --pad) *d++ = '0';
    return put_text(d, std::string_view(buf, static_cast<std::size_t>(end - buf)));
}

char* uuid_text(char* d, const std::uint8_t* p) {
    char hex[32];
    hex_block(hex, p);
    d = put_text(d, "urn:uuid:");
    // 8-4-4-4-12 digits
    d = put_text(d, {hex, 8});
    *d++ = '-';
    d = put_text(d, {hex + 8, 4});
    *d++ = '-';
    d = put_text(d, {hex + 12, 4});
    *d++ = '-';
    d = put_text(d, {hex + 16, 4});
    *d++ = '-';
    return put_text(d, {hex + 20, 12});
}

// Surrogates and values above U+10FFFF are replaced before the length is chosen, so the output is
// valid UTF-8 of one to four bytes for every input.
char* code_point_text(char* d, std::uint32_t cp) {
    if (cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) cp = 0xfffd;
    if (cp < 0x80) {
        *d++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *d++ = static_cast<char>(0xc0 | cp >> 6);
        *d++ = static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        *d++ = static_cast<char>(0xe0 | cp >> 12);
        *d++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        *d++ = static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        *d++ = static_cast<char>(0xf0 | cp >> 18);
        *d++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        *d++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        *d++ = static_cast<char>(0x80 | (cp & 0x3f));
    }
    return d;
}

// Grows `out` by up to `most` bytes, lets `fill` write them from the old end and keeps what it
// wrote.
template <typename Fill>
void append_at_most(std::string& out, std::size_t most, Fill&& fill) {
    // The old size is kept as an offset because resize may move the storage. `fill` must stay
    // within `most` bytes and return a pointer into the new part, since the final size is computed
    // from it.
    std::size_t at = out.size();
    out.resize(at + most);
    char* end = fill(out.data() + at);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace

char* put_hex(char* d, const std::uint8_t* p, std::size_t n) { return hex_digits(d, p, n); }

char* put_ul(char* d, const std::uint8_t* p) { return put_dotted_groups(put_text(d, "urn:smpte:ul:"), p, 4); }

char* put_uuid(char* d, const std::uint8_t* p) { return uuid_text(d, p); }

char* put_auid(char* d, const std::uint8_t* p) {
    // A label starts with a byte below 0x80, so the high bit tells the two apart. For a UUID,
    // bytes 8 to 15 are put back in front of bytes 0 to 7 before printing.
    if (!(p[0] & 0x80)) return put_ul(d, p);
    std::uint8_t swapped[16];
    std::memcpy(swapped, p + 8, 8);
    std::memcpy(swapped + 8, p, 8);
    return uuid_text(d, swapped);
}

char* put_umid(char* d, const std::uint8_t* p) { return put_dotted_groups(put_text(d, "urn:smpte:umid:"), p, 8); }

// Reads a big-endian signed year, then one byte each for month, day, hour, minute, second and
// fraction. The fields are not range-checked: a month byte of 0 is written as "00".
char* put_timestamp(char* d, const std::uint8_t* p) {
    auto year = static_cast<std::int16_t>(p[0] << 8 | p[1]);
    if (year < 0) {
        *d++ = '-';
        // Widened to int before negating, so that even -32768 has a positive counterpart.
        d = put_uint(d, static_cast<unsigned>(-static_cast<int>(year)), 4);
    } else {
        d = put_uint(d, static_cast<unsigned>(year), 4);
    }
    *d++ = '-';
    d = put_uint(d, p[2], 2);
    *d++ = '-';
    d = put_uint(d, p[3], 2);
    *d++ = 'T';
    d = put_uint(d, p[4], 2);
    *d++ = ':';
    d = put_uint(d, p[5], 2);
    *d++ = ':';
    d = put_uint(d, p[6], 2);
    if (p[7] != 0) {
        *d++ = '.';
        // The fraction counts 4 ms units: 82 gives 328 and ".328", and 2 gives ".008", where the
        // padding keeps the place value right.
        d = put_uint(d, p[7] * 4u, 3);
    }
    *d++ = 'Z';
    return d;
}

char* put_rational(char* d, std::int32_t numerator, std::int32_t denominator) {
    // Eleven characters hold the longest value, "-2147483648", so both parts and the slash need at
    // most 23. The ratio is neither reduced nor divided, so a zero denominator is written as it
    // stands.
    d = std::to_chars(d, d + 11, numerator).ptr;
    *d++ = '/';
    return std::to_chars(d, d + 11, denominator).ptr;
}

void append_hex(std::string& out, const std::uint8_t* p, std::size_t n) {
    append_at_most(out, 2 * n, [&](char* d) { return hex_digits(d, p, n); });
}

void append_ul(std::string& out, const std::uint8_t* p) {
    char buf[kMaxUlText];
    out.append(buf, static_cast<std::size_t>(put_ul(buf, p) - buf));
}

void append_uuid(std::string& out, const std::uint8_t* p) {
    char buf[kMaxUuidText];
    out.append(buf, static_cast<std::size_t>(put_uuid(buf, p) - buf));
}

void append_auid(std::string& out, const std::uint8_t* p) {
    // Sized for the longer of the two forms put_auid can choose, the label at 48 characters
    // against 45 for a UUID.
    char buf[kMaxUlText];
    out.append(buf, static_cast<std::size_t>(put_auid(buf, p) - buf));
}

void append_umid(std::string& out, const std::uint8_t* p) {
    char buf[kMaxUmidText];
    out.append(buf, static_cast<std::size_t>(put_umid(buf, p) - buf));
}

void append_timestamp(std::string& out, const std::uint8_t* p) {
    char buf[kMaxTimestampText];
    out.append(buf, static_cast<std::size_t>(put_timestamp(buf, p) - buf));
}

void append_rational(std::string& out, std::int32_t numerator, std::int32_t denominator) {
    char buf[kMaxRationalText];
    out.append(buf, static_cast<std::size_t>(put_rational(buf, numerator, denominator) - buf));
}

void append_float(std::string& out, double v) {
    // Non-finite values are spelled as XML Schema does, which differs from fmt's "nan" and "inf".
    // Finite ones get the shortest decimal that reads back as the same double.
    if (std::isnan(v)) out += "NaN";
    else if (std::isinf(v)) out += v > 0 ? "INF" : "-INF";
    else out += fmt::format("{}", v);
}

double half_to_double(std::uint16_t h) {
    int sign = h >> 15 ? -1 : 1;
    int exponent = (h >> 10) & 0x1f;
    int mantissa = h & 0x3ff;
    // Zero and subnormals have no implicit leading bit; multiplying by the sign afterwards keeps a
    // negative zero negative.
    if (exponent == 0) return sign * std::ldexp(mantissa, -24);
    if (exponent == 31) return mantissa ? NAN : sign * INFINITY;
    // 1024 is the implicit leading bit, and 25 is the bias of 15 plus the 10 mantissa bits. For
    // 0x3c00 the exponent is 15 and the mantissa 0, giving 1024 * 2^-10 = 1.
    return sign * std::ldexp(mantissa + 1024, exponent - 25);
}

void append_code_point(std::string& out, std::uint32_t cp) {
    char buf[4];
    out.append(buf, static_cast<std::size_t>(code_point_text(buf, cp) - buf));
}

char* put_utf16(char* d, const std::uint8_t* p, std::size_t n, bool little_endian) {
    auto unit = [&](std::size_t i) -> std::uint32_t {
        return little_endian ? (p[2 * i + 1] << 8 | p[2 * i]) : (p[2 * i] << 8 | p[2 * i + 1]);
    };
    // An odd trailing byte is ignored.
    std::size_t units = n / 2;
    {
        for (std::size_t i = 0; i < units; ++i) {
            std::uint32_t u = unit(i);
            if (u == 0) break;
            // A high surrogate is joined only with a low one right after it: D83D DE00 gives
            // 0x10000 + (0x3d << 10) + 0x200 = U+1F600. Otherwise only the first unit is replaced,
            // and the next is decoded on its own.
            if (u >= 0xd800 && u <= 0xdbff && i + 1 < units) {
                std::uint32_t low = unit(i + 1);
                if (low >= 0xdc00 && low <= 0xdfff) {
                    d = code_point_text(d, 0x10000 + ((u - 0xd800) << 10) + (low - 0xdc00));
                    // Skips the low surrogate, which would otherwise be written again as U+FFFD.
                    ++i;
                    continue;
                }
            }
            d = code_point_text(d, u);  // an unpaired surrogate turns into U+FFFD there
        }
        return d;
    }
}

void append_utf16(std::string& out, const std::uint8_t* p, std::size_t n, bool little_endian) {
    // A unit gives at most three bytes of UTF-8; a surrogate pair (two units) four.
    append_at_most(out, 3 * (n / 2), [&](char* d) { return put_utf16(d, p, n, little_endian); });
}

char* put_utf8(char* d, const std::uint8_t* p, std::size_t n) {
    // The text ends at the first NUL; what is not UTF-8 becomes U+FFFD, one per ill-formed
    // subpart, as everywhere else.
    const auto* text = reinterpret_cast<const char*>(p);
    // strnlen keeps the search for the NUL within n bytes, so the field need not be terminated.
    // Well-formed stretches are copied whole.
    for_each_utf8_run(
        std::string_view(text, ::strnlen(text, n)),
        [&](std::string_view run) {
            std::memcpy(d, run.data(), run.size());
            d += run.size();
        },
        [&] { d = code_point_text(d, 0xfffd); });
    return d;
}

void append_utf8(std::string& out, const std::uint8_t* p, std::size_t n) {
    // A byte gives at most three bytes (an invalid one becomes U+FFFD).
    append_at_most(out, 3 * n, [&](char* d) { return put_utf8(d, p, n); });
}

}  // namespace vesk::regxml
