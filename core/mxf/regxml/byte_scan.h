#pragma once
// Finding the next byte of a small set, sixteen bytes at a time where SSE2 is there: the XML
// readers spend most of their time looking for the end of character data or indentation.
#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vesk::regxml {

// The first byte in [p, end) equal to one of Cs, or end.
template <char... Cs>
const char* find_any(const char* p, const char* end) {
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_setzero_si128();
        ((hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_set1_epi8(Cs)))), ...);
        if (const int bits = _mm_movemask_epi8(hit)) return p + std::countr_zero(static_cast<unsigned>(bits));
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (((*p == Cs) || ...)) return p;
    return end;
}

// The first byte in [p, end) that is none of Cs, or end.
template <char... Cs>
const char* skip_all(const char* p, const char* end) {
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i in = _mm_setzero_si128();
        ((in = _mm_or_si128(in, _mm_cmpeq_epi8(v, _mm_set1_epi8(Cs)))), ...);
        if (const unsigned bits = ~static_cast<unsigned>(_mm_movemask_epi8(in)) & 0xffffu)
            return p + std::countr_zero(bits);
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (!((*p == Cs) || ...)) return p;
    return end;
}

// The end of the run of name characters (ASCII letters, digits, '_', ':', '.', '-') that
// starts at p; `first_colon` and `last_colon` get the first and last ':' in it, or null.
inline const char* scan_name(const char* p, const char* end, const char** first_colon, const char** last_colon) {
    *first_colon = *last_colon = nullptr;
    auto is_name = [](unsigned char c) {
        const unsigned char lower = c | 0x20;
        return (lower >= 'a' && lower <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '.' || c == '-';
    };
#if defined(__SSE2__)
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
        // Signed compares: bytes from 0x80 up are negative and fall outside every range.
        const __m128i alpha = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                            _mm_cmpgt_epi8(_mm_set1_epi8('z' + 1), lower));
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('0' - 1)),
                                            _mm_cmpgt_epi8(_mm_set1_epi8('9' + 1), v));
        const __m128i colon = _mm_cmpeq_epi8(v, _mm_set1_epi8(':'));
        const __m128i punct = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('_')), colon),
                                           _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')),
                                                        _mm_cmpeq_epi8(v, _mm_set1_epi8('-'))));
        const unsigned ok = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(alpha, digit), punct)));
        const unsigned stop = ~ok & 0xffffu;
        const unsigned inside = stop ? (1u << std::countr_zero(stop)) - 1 : 0xffffu;
        if (const unsigned colons = static_cast<unsigned>(_mm_movemask_epi8(colon)) & inside) {
            if (!*first_colon) *first_colon = p + std::countr_zero(colons);
            *last_colon = p + (31 - std::countl_zero(colons));
        }
        if (stop) return p + std::countr_zero(stop);
        p += 16;
    }
#endif
    for (; p < end && is_name(static_cast<unsigned char>(*p)); ++p)
        if (*p == ':') {
            if (!*first_colon) *first_colon = p;
            *last_colon = p;
        }
    return p;
}

}  // namespace vesk::regxml
