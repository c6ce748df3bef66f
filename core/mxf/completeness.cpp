#include "core/mxf/completeness.h"

#include <unistd.h>

#include <array>
#include <cstring>
#include <cmath>
#include <vector>

#include "core/mxf/regxml/header_metadata.h"
#include "core/mxf/regxml/klv.h"

namespace vesk {

namespace {

using regxml::be16;
using regxml::be32;
using regxml::be64;

// Reads exactly `size` bytes at `offset`; false on a short read or an error.
bool read_at(int fd, std::uint64_t offset, void* out, std::size_t size) {
    auto* bytes = static_cast<std::uint8_t*>(out);
    while (size > 0) {
        const ssize_t got = ::pread(fd, bytes, size, static_cast<off_t>(offset));
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return true;
}

// The file as this check reads it: a few pieces, each read once with one call. The last few
// KiB hold the footer partition, its index and the random index pack of a usual file; the first
// bytes the header partition pack; the body partition pack and the essence's first item lie
// within a piece read where the walk first asks. Anything else is read where it lies.
class Window {
public:
    Window(int fd, std::uint64_t file_size) : fd_(fd), size_(file_size) {
        load(tail_, file_size - std::min<std::uint64_t>(file_size, kTail), kTail);
        load(head_, 0, kHead);
    }

    bool read(std::uint64_t offset, void* out, std::size_t size) const {
        for (const Piece* piece : std::initializer_list<const Piece*>{&head_, &tail_, &near_})
            if (piece->holds(offset, size)) {
                std::memcpy(out, piece->bytes.data() + (offset - piece->start), size);
                return true;
            }
        if (size <= kNear) {
            load(near_, offset, kNear);
            if (near_.holds(offset, size)) return read(offset, out, size);
        }
        return vesk::read_at(fd_, offset, out, size);
    }

private:
    static constexpr std::size_t kTail = 4096, kHead = 128, kNear = 1024;

    // Each piece in place, on the stack: every file read asks for all three, and neither a
    // heap block nor zeroed bytes are needed for what a read fills at once.
    struct Piece {
        std::uint64_t start = 0;
        std::size_t length = 0;
        std::array<std::uint8_t, kTail> bytes;
        bool holds(std::uint64_t offset, std::size_t size) const {
            return offset >= start && offset - start + size <= length;
        }
    };
    static_assert(kHead <= kTail && kNear <= kTail);

    void load(Piece& piece, std::uint64_t start, std::size_t wanted) const {
        piece.start = start;
        piece.length = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, size_ > start ? size_ - start : 0));
        if (!vesk::read_at(fd_, start, piece.bytes.data(), piece.length)) piece.length = 0;
    }

    int fd_;
    std::uint64_t size_;
    Piece head_, tail_;
    mutable Piece near_;
};

bool read_at(const Window& window, std::uint64_t offset, void* out, std::size_t size) {
    return window.read(offset, out, size);
}

// 06 0E 2B 34 02 05 01 01 0D 01 02 01 01 KK SS 00: KK 02 header, 03 body, 04 footer.
constexpr std::uint8_t kHeaderKind = 0x02, kFooterKind = 0x04;
bool is_partition_of_kind(const std::uint8_t* key, std::uint8_t kind) {
    return regxml::is_partition_pack_prefix(key) && key[13] == kind;
}

// 06 0E 2B 34 02 05 01 01 0D 01 02 01 01 11 01 00 (any version).
bool is_random_index_pack(const std::uint8_t* key) {
    static constexpr std::array<std::uint8_t, 16> rip{0x06, 0x0e, 0x2b, 0x34, 0x02, 0x05, 0x01, 0x01,
                                                      0x0d, 0x01, 0x02, 0x01, 0x01, 0x11, 0x01, 0x00};
    for (std::size_t i = 0; i < rip.size(); ++i)
        if (i != 7 && key[i] != rip[i]) return false;
    return true;
}

// Essence elements of the generic container: 06 0E 2B 34 01 02 01 xx 0D 01 03 01.
bool is_essence_element(const std::uint8_t* key) {
    return regxml::is_smpte_label(key) && key[4] == 0x01 && key[5] == 0x02 && key[6] == 0x01 && key[8] == 0x0d &&
           key[9] == 0x01 && key[10] == 0x03 && key[11] == 0x01;
}

bool is_index_segment(const std::uint8_t* key) {
    regxml::Ul ul;
    std::copy(key, key + 16, ul.begin());
    return regxml::classify_key(ul) == regxml::KeyKind::IndexSegment;
}

// A key and its BER length, read at `offset`.
struct KlvHead {
    std::array<std::uint8_t, 16> key{};
    std::uint64_t length = 0;
    std::uint64_t value_offset = 0;  // where the value starts
};

std::optional<KlvHead> read_klv_head(const Window& fd, std::uint64_t offset, std::uint64_t file_size) {
    std::array<std::uint8_t, 25> bytes{};
    const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.size(), file_size - offset));
    if (offset >= file_size || want < 17 || !read_at(fd, offset, bytes.data(), want)) return std::nullopt;
    KlvHead head;
    std::copy(bytes.begin(), bytes.begin() + 16, head.key.begin());
    const auto extra = regxml::ber_extra_bytes(bytes[16]);
    if (!extra || 17 + *extra > want) return std::nullopt;
    if (*extra == 0) {
        head.length = bytes[16];
    } else {
        for (std::size_t i = 0; i < *extra; ++i) head.length = head.length << 8 | bytes[17 + i];
    }
    head.value_offset = offset + 17 + *extra;
    return head;
}

// Where the header partition pack starts (after a run-in) and the footer offset it states
// (relative to that start; 0 when the writer did not know it yet).
struct HeaderPartition {
    std::uint64_t start = 0;
    std::uint64_t footer_offset = 0;
};

std::optional<HeaderPartition> find_header_partition(const Window& fd, std::uint64_t file_size) {
    // Almost every file starts with its partition pack; a run-in is looked through only then.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(file_size, 16)));
    if (bytes.size() < 16 || !read_at(fd, 0, bytes.data(), bytes.size())) return std::nullopt;
    if (!is_partition_of_kind(bytes.data(), kHeaderKind)) {
        bytes.resize(static_cast<std::size_t>(std::min<std::uint64_t>(file_size, regxml::kMaxRunIn + 16)));
        if (!read_at(fd, 0, bytes.data(), bytes.size())) return std::nullopt;
    }
    for (std::size_t at = 0; at + 16 <= bytes.size() && at <= regxml::kMaxRunIn; ++at) {
        if (!is_partition_of_kind(bytes.data() + at, kHeaderKind)) continue;
        const auto head = read_klv_head(fd, at, file_size);
        if (!head || head->length < 32) return std::nullopt;
        std::array<std::uint8_t, 8> footer{};
        // Major, Minor (2 each), KAGSize (4), ThisPartition, PreviousPartition (8 each), then FooterPartition.
        if (!read_at(fd, head->value_offset + 24, footer.data(), footer.size())) return std::nullopt;
        return HeaderPartition{at, be64(footer.data())};
    }
    return std::nullopt;
}

// A random index pack names every partition in 12 bytes; one larger than this is not read.
constexpr std::uint64_t kMaxRandomIndexBytes = 1u << 20;

// The random index pack: (BodySID, partition offset) pairs; nothing when the file does not
// end with one.
std::optional<std::vector<std::uint64_t>> random_index_offsets(const Window& fd, std::uint64_t file_size, std::uint64_t start) {
    std::array<std::uint8_t, 4> tail{};
    if (file_size < start + 21 || !read_at(fd, file_size - 4, tail.data(), tail.size())) return std::nullopt;
    const std::uint64_t length = be32(tail.data());
    if (length < 21 || length > file_size - start) return std::nullopt;
    const auto head = read_klv_head(fd, file_size - length, file_size);
    if (!head || !is_random_index_pack(head->key.data())) return std::nullopt;
    if (head->value_offset + head->length != file_size || head->length < 4) return std::nullopt;
    // Too many partitions to list: the pack is there, which is all that is asked of it.
    if (head->length > kMaxRandomIndexBytes) return std::vector<std::uint64_t>{};
    std::vector<std::uint8_t> entries(static_cast<std::size_t>(head->length - 4));
    if (!read_at(fd, head->value_offset, entries.data(), entries.size())) return std::nullopt;
    std::vector<std::uint64_t> offsets;
    for (std::size_t at = 0; at + 12 <= entries.size(); at += 12) offsets.push_back(be64(entries.data() + at + 4));
    return offsets;
}

// What an index table segment says the essence needs: the bytes of every edit unit it
// indexes (constant size; a duration of 0 indexes the whole container, whose length the
// header states) or up to its last entry's start (varying size).
std::uint64_t indexed_bytes(const std::vector<std::uint8_t>& set, std::optional<double> seconds) {
    std::uint64_t unit_bytes = 0, start = 0, duration = 0, last_entry = 0;
    double index_rate = 0;
    for (std::size_t at = 0; at + 4 <= set.size();) {
        const std::uint16_t tag = be16(set.data() + at), size = be16(set.data() + at + 2);
        const std::uint8_t* value = set.data() + at + 4;
        if (at + 4 + size > set.size()) break;
        if (tag == 0x3f05 && size == 4) unit_bytes = be32(value);
        if (tag == 0x3f0b && size == 8 && be32(value + 4) != 0)
            index_rate = static_cast<double>(static_cast<std::int32_t>(be32(value))) / static_cast<std::int32_t>(be32(value + 4));
        if (tag == 0x3f0c && size == 8) start = be64(value);
        if (tag == 0x3f0d && size == 8) duration = be64(value);
        if (tag == 0x3f0a && size >= 8) {
            // count, entry size, then entries: TemporalOffset, KeyFrameOffset, Flags, StreamOffset.
            const std::uint32_t count = be32(value), entry = be32(value + 4);
            if (count > 0 && entry >= 11 && 8 + std::uint64_t{count} * entry <= size)
                last_entry = be64(value + 8 + std::uint64_t{count - 1} * entry + 3) + 1;
        }
        at += 4 + size;
    }
    // The header's duration counted in the index's edit units; without the index's rate it is
    // not used.
    if (unit_bytes > 0 && duration == 0 && seconds && *seconds > 0 && *seconds < 1e7 && index_rate > 0)
        duration = static_cast<std::uint64_t>(std::llround(*seconds * index_rate));
    if (unit_bytes > 0 && duration > 0 && start < (1ull << 40) && duration < (1ull << 40))
        return (start + duration) * unit_bytes;
    return last_entry;
}

std::string bytes_text(std::uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// Only the partitions' top-level items are read, and no more than this many (the header
// metadata's sets, when the essence shares the header partition).
constexpr int kMaxWalkedItems = 4096;

// The essence of a clip-wrapped file against what its index tables count: walks the items
// from `from` (a partition pack) to the footer, then the footer's.
std::optional<std::string> essence_shortfall(const Window& fd, std::uint64_t file_size, std::uint64_t from, std::uint64_t footer,
                                             std::optional<double> seconds) {
    std::uint64_t essence = 0, indexed = 0;
    int essence_items = 0;
    std::uint64_t at = from;
    for (int items = 0; at < footer && at < file_size; ++items) {
        if (items == kMaxWalkedItems) return std::nullopt;
        const auto head = read_klv_head(fd, at, file_size);
        if (!head) return std::nullopt;
        if (is_essence_element(head->key.data())) {
            // A frame-wrapped essence has one item per frame: walking them would read the whole
            // file, so only a clip-wrapped essence is weighed against its index.
            if (++essence_items > 1) return std::nullopt;
            if (head->value_offset > footer || head->length > footer - head->value_offset)
                return "the essence runs " + bytes_text(head->value_offset + head->length - footer) +
                       " bytes into the footer partition";
            essence += head->length;
        } else if (is_index_segment(head->key.data()) && head->length < (1u << 24)) {
            std::vector<std::uint8_t> set(static_cast<std::size_t>(head->length));
            if (read_at(fd, head->value_offset, set.data(), set.size()))
                indexed = std::max(indexed, indexed_bytes(set, seconds));
        }
        if (head->length > file_size - head->value_offset) return std::nullopt;
        at = head->value_offset + head->length;
    }
    // The footer's index tables as well: OP-Atom writers put theirs there.
    for (int items = 0; at < file_size && items < 64; ++items) {
        const auto head = read_klv_head(fd, at, file_size);
        if (!head || head->length > file_size - head->value_offset) break;
        if (is_index_segment(head->key.data()) && head->length < (1u << 24)) {
            std::vector<std::uint8_t> set(static_cast<std::size_t>(head->length));
            if (read_at(fd, head->value_offset, set.data(), set.size())) indexed = std::max(indexed, indexed_bytes(set, seconds));
        }
        if (is_random_index_pack(head->key.data())) break;
        at = head->value_offset + head->length;
    }
    if (essence_items == 1 && indexed > essence)
        return "the essence holds " + bytes_text(essence) + " of the " + bytes_text(indexed) + " bytes its index counts";
    return std::nullopt;
}

}  // namespace

std::optional<std::string> incomplete_reason(int file, std::uint64_t file_size, std::optional<double> duration) {
    const Window fd(file, file_size);
    const auto header = find_header_partition(fd, file_size);
    if (!header) return std::nullopt;
    const auto rip = random_index_offsets(fd, file_size, header->start);
    if (!rip) return "the file ends without its random index pack";
    std::uint64_t footer = header->footer_offset;
    if (footer == 0 && !rip->empty()) footer = rip->back();
    const std::uint64_t footer_at = header->start + footer;
    std::array<std::uint8_t, 16> key{};
    if (footer == 0 || footer_at + 16 > file_size || !read_at(fd, footer_at, key.data(), key.size()) ||
        !is_partition_of_kind(key.data(), kFooterKind))
        return "the file has no footer partition";
    // The essence follows the last partition before the footer (the body partition of an
    // OP-Atom file, else the header's).
    std::uint64_t from = 0;
    for (const std::uint64_t offset : *rip)
        if (offset < footer) from = std::max(from, offset);
    return essence_shortfall(fd, file_size, header->start + from, footer_at, duration);
}

}  // namespace vesk
