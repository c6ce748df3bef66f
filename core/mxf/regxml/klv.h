#pragma once
// KLV basics: 16-byte keys and labels, big-endian integers, BER lengths, and the few keys the
// header reader has to recognise (partition packs, primer, local sets, fill).
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace vesk::regxml {

using Ul = std::array<std::uint8_t, 16>;

struct UlHash {
    std::size_t operator()(const Ul& ul) const noexcept {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, ul.data(), 8);
        std::memcpy(&b, ul.data() + 8, 8);
        return static_cast<std::size_t>(a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull + (a << 6)));
    }
};

inline std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
inline std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
inline std::uint64_t be64(const std::uint8_t* p) { return std::uint64_t{be32(p)} << 32 | be32(p + 4); }

// Every SMPTE universal label starts with these four bytes.
inline bool is_smpte_label(const std::uint8_t* p) {
    return p[0] == 0x06 && p[1] == 0x0e && p[2] == 0x2b && p[3] == 0x34;
}

// Labels are compared with the version byte (byte 8) ignored.
inline Ul label_key(Ul ul) {
    ul[7] = 0;
    return ul;
}
// Group keys are compared with the set coding (byte 6) and the version byte ignored: files
// carry 0x53 (local set) where the Groups register writes 0x7f.
inline Ul group_key(Ul ul) {
    ul[5] = 0;
    ul[7] = 0;
    return ul;
}

// "urn:smpte:ul:060e2b34.01010101.01030302.01000000" (hex digits in either case).
std::optional<Ul> parse_ul_urn(std::string_view text);

enum class KeyKind { Other, Fill, HeaderPartition, OtherPartition, Primer, IndexSegment, LocalSet };
KeyKind classify_key(const Ul& key);

// True when the key starts like a partition pack (any kind and status).
bool is_partition_pack_prefix(const std::uint8_t* p);

// The value of a BER length field: a first byte below 0x80 is the length, 0x8N says the next
// N bytes (1 to 8) hold it big-endian. Returns the number of bytes that follow the first one,
// or nothing for the indefinite form (0x80) and N above 8.
std::optional<std::size_t> ber_extra_bytes(std::uint8_t first);

}  // namespace vesk::regxml
