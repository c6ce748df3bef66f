#include "core/mxf/regxml/klv.h"

namespace vesk::regxml {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr std::uint8_t kPartitionPrefix[13] = {0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01,
                                               0x01, 0x0d, 0x01, 0x02, 0x01, 0x01};

}  // namespace

std::optional<Ul> parse_ul_urn(std::string_view text) {
    constexpr std::string_view prefix = "urn:smpte:ul:";
    if (text.size() != prefix.size() + 35 || text.substr(0, prefix.size()) != prefix) return std::nullopt;
    text.remove_prefix(prefix.size());
    Ul ul{};
    std::size_t out = 0;
    for (std::size_t i = 0; i < text.size();) {
        if (i % 9 == 8) {
            if (text[i] != '.') return std::nullopt;
            ++i;
            continue;
        }
        int hi = hex_value(text[i]);
        int lo = hex_value(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        ul[out++] = static_cast<std::uint8_t>(hi << 4 | lo);
        i += 2;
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
    if (is_partition_pack_prefix(k.data())) {
        if (k[13] == 0x02) return KeyKind::HeaderPartition;
        if (k[13] == 0x05 && k[14] == 0x01) return KeyKind::Primer;
        if (k[13] == 0x03 || k[13] == 0x04) return KeyKind::OtherPartition;
        return KeyKind::Other;
    }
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
    if (n == 0 || n > 8) return std::nullopt;
    return n;
}

}  // namespace vesk::regxml
