#include "core/mxf/regxml/value_text.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <fmt/format.h>

namespace vesk::regxml {

namespace {

constexpr char kHex[] = "0123456789abcdef";

void hex_byte(std::string& out, std::uint8_t b) {
    out += kHex[b >> 4];
    out += kHex[b & 15];
}

void append_uint(std::string& out, unsigned v, int width) {
    char buf[16];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    for (int pad = width - static_cast<int>(end - buf); pad > 0; --pad) out += '0';
    out.append(buf, end);
}

}  // namespace

void append_hex(std::string& out, const std::uint8_t* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) hex_byte(out, p[i]);
}

void append_ul(std::string& out, const std::uint8_t* p) {
    out += "urn:smpte:ul:";
    for (int g = 0; g < 4; ++g) {
        if (g) out += '.';
        append_hex(out, p + 4 * g, 4);
    }
}

void append_uuid(std::string& out, const std::uint8_t* p) {
    out += "urn:uuid:";
    append_hex(out, p, 4);
    out += '-';
    append_hex(out, p + 4, 2);
    out += '-';
    append_hex(out, p + 6, 2);
    out += '-';
    append_hex(out, p + 8, 2);
    out += '-';
    append_hex(out, p + 10, 6);
}

void append_auid(std::string& out, const std::uint8_t* p) {
    if (p[0] & 0x80) {
        std::uint8_t swapped[16];
        std::memcpy(swapped, p + 8, 8);
        std::memcpy(swapped + 8, p, 8);
        append_uuid(out, swapped);
    } else {
        append_ul(out, p);
    }
}

void append_umid(std::string& out, const std::uint8_t* p) {
    out += "urn:smpte:umid:";
    for (int g = 0; g < 8; ++g) {
        if (g) out += '.';
        append_hex(out, p + 4 * g, 4);
    }
}

void append_timestamp(std::string& out, const std::uint8_t* p) {
    auto year = static_cast<std::int16_t>(p[0] << 8 | p[1]);
    if (year < 0) {
        out += '-';
        append_uint(out, static_cast<unsigned>(-static_cast<int>(year)), 4);
    } else {
        append_uint(out, static_cast<unsigned>(year), 4);
    }
    out += '-';
    append_uint(out, p[2], 2);
    out += '-';
    append_uint(out, p[3], 2);
    out += 'T';
    append_uint(out, p[4], 2);
    out += ':';
    append_uint(out, p[5], 2);
    out += ':';
    append_uint(out, p[6], 2);
    if (p[7] != 0) {
        out += '.';
        append_uint(out, p[7] * 4u, 3);
    }
    out += 'Z';
}

void append_rational(std::string& out, std::int32_t numerator, std::int32_t denominator) {
    out += fmt::format("{}/{}", numerator, denominator);
}

void append_float(std::string& out, double v) {
    if (std::isnan(v)) out += "NaN";
    else if (std::isinf(v)) out += v > 0 ? "INF" : "-INF";
    else out += fmt::format("{}", v);
}

double half_to_double(std::uint16_t h) {
    int sign = h >> 15 ? -1 : 1;
    int exponent = (h >> 10) & 0x1f;
    int mantissa = h & 0x3ff;
    if (exponent == 0) return sign * std::ldexp(mantissa, -24);
    if (exponent == 31) return mantissa ? NAN : sign * INFINITY;
    return sign * std::ldexp(mantissa + 1024, exponent - 25);
}

void append_code_point(std::string& out, std::uint32_t cp) {
    if (cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) cp = 0xfffd;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xc0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xe0 | cp >> 12);
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | cp >> 18);
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (cp & 0x3f));
    }
}

void append_utf16(std::string& out, const std::uint8_t* p, std::size_t n, bool little_endian) {
    auto unit = [&](std::size_t i) -> std::uint32_t {
        return little_endian ? (p[2 * i + 1] << 8 | p[2 * i]) : (p[2 * i] << 8 | p[2 * i + 1]);
    };
    std::size_t units = n / 2;
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t u = unit(i);
        if (u == 0) return;
        if (u >= 0xd800 && u <= 0xdbff && i + 1 < units) {
            std::uint32_t low = unit(i + 1);
            if (low >= 0xdc00 && low <= 0xdfff) {
                append_code_point(out, 0x10000 + ((u - 0xd800) << 10) + (low - 0xdc00));
                ++i;
                continue;
            }
        }
        append_code_point(out, u);  // an unpaired surrogate turns into U+FFFD there
    }
}

void append_utf8(std::string& out, const std::uint8_t* p, std::size_t n) {
    std::size_t i = 0;
    while (i < n && p[i] != 0) {
        std::uint8_t b = p[i];
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // Lead bytes: C2-DF two bytes, E0-EF three, F0-F4 four; C0, C1 and F5-FF never start one.
        std::size_t len = b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xf0 && b <= 0xf4 ? 4 : 0;
        std::uint32_t cp = len == 2 ? b & 0x1f : len == 3 ? b & 0x0f : b & 0x07;
        bool ok = len != 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xc0) != 0x80) ok = false;
            else cp = cp << 6 | (p[i + k] & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are invalid too.
        if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10ffff)) ||
                   (cp >= 0xd800 && cp <= 0xdfff)))
            ok = false;
        if (!ok) {
            append_code_point(out, 0xfffd);
            ++i;
            continue;
        }
        out.append(reinterpret_cast<const char*>(p + i), len);
        i += len;
    }
}

}  // namespace vesk::regxml
