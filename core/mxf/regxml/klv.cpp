/*
 * Recognises 16-byte KLV keys, parses labels written as URNs and decodes the first byte of a BER
 * length. The header reader finds the partition pack by its prefix, then lets the kind of each key
 * decide whether to read, skip or stop. Everything here works on fixed-size input without
 * allocating, and malformed text or lengths give an empty optional.
 */
#include "core/mxf/regxml/klv.h"

namespace vesk::regxml {

namespace {

struct HexDigits {
    signed char value[256];
    // Filled at compile time; -1 marks characters that are not hex digits.
    constexpr HexDigits() : value{} {
        for (int c = 0; c < 256; ++c) value[c] = -1;
        for (int c = '0'; c <= '9'; ++c) value[c] = static_cast<signed char>(c - '0');
        for (int c = 'a'; c <= 'f'; ++c) value[c] = static_cast<signed char>(c - 'a' + 10);
        for (int c = 'A'; c <= 'F'; ++c) value[c] = static_cast<signed char>(c - 'A' + 10);
    }
};
constexpr HexDigits kHexDigits;

// The cast keeps characters above 0x7f from becoming negative indices.
int hex_value(char c) { return kHexDigits.value[static_cast<unsigned char>(c)]; }

constexpr std::uint8_t kPartitionPrefix[13] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01,
                                               0x01, 0x0d, 0x01, 0x02, 0x01, 0x01};

}  // namespace

std::optional<Ul> parse_ul_urn(std::string_view text) {
    constexpr std::string_view prefix = "urn:smpte:ul:";
    // The exact length, 13 + 35 = 48, makes every fixed index below valid.
    if (text.size() != prefix.size() + 35 || text.substr(0, prefix.size()) != prefix) return std::nullopt;
    const char* p = text.data() + prefix.size();
    // Four groups of eight hex digits at fixed places, dots between them.
    if (p[8] != '.' || p[17] != '.' || p[26] != '.') return std::nullopt;
    Ul ul{};
    for (int g = 0; g < 4; ++g) {
        const char* group = p + 9 * g;
        for (int k = 0; k < 4; ++k) {
            int hi = hex_value(group[2 * k]);
            int lo = hex_value(group[2 * k + 1]);
            // A -1 in either digit makes the OR negative, so one test covers both.
            if ((hi | lo) < 0) return std::nullopt;
            ul[static_cast<std::size_t>(4 * g + k)] = static_cast<std::uint8_t>(hi << 4 | lo);
        }
    }
    return ul;
}

bool is_partition_pack_prefix(const std::uint8_t* p) {
    return std::memcmp(p, kPartitionPrefix, sizeof kPartitionPrefix) == 0;
}

KeyKind classify_key(const Ul& k) {
    if (!is_smpte_label(k.data())) return KeyKind::Other;
    // KLV fill: 06 0e 2b 34 01 01 01 vv 03 01 02 10 01 00 00 00 (any version).
    if (k[4] == 0x01 && k[5] == 0x01 && k[6] == 0x01 && k[8] == 0x03 && k[9] == 0x01 && k[10] == 0x02 &&
        k[11] == 0x10 && k[12] == 0x01)
        return KeyKind::Fill;
    // The primer shares these 13 bytes with the partition packs, so byte 13 tells them apart.
    if (is_partition_pack_prefix(k.data())) {
        if (k[13] == 0x02) return KeyKind::HeaderPartition;
        if (k[13] == 0x05 && k[14] == 0x01) return KeyKind::Primer;
        if (k[13] == 0x03 || k[13] == 0x04) return KeyKind::OtherPartition;
        return KeyKind::Other;
    }
    // Index segments must be picked out first, or the header reader would take them for metadata
    // sets instead of stopping.
    if (k[4] == 0x02 && k[5] == 0x53) {
        // Index table segments are local sets too, but never header metadata.
        if (k[8] == 0x0d && k[9] == 0x01 && k[10] == 0x02 && k[11] == 0x01 && k[12] == 0x01 && k[13] == 0x10)
            return KeyKind::IndexSegment;
        return KeyKind::LocalSet;
    }
    return KeyKind::Other;
}

std::optional<std::size_t> ber_extra_bytes(std::uint8_t first) {
    if (first < 0x80) return 0;
    std::size_t n = first & 0x7f;
    // The limit of eight lets the length fit the reader's 8-byte buffer and 64-bit value: 0x83
    // gives 3, 0x89 nothing.
    if (n == 0 || n > 8) return std::nullopt;
    return n;
}

}  // namespace vesk::regxml
