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

}  // namespace vesk::regxml
