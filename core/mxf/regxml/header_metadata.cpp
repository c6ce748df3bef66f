#include "core/mxf/regxml/header_metadata.h"
#include "core/result.h"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>

namespace vesk::regxml {

namespace {

constexpr std::uint16_t kInstanceUidTag = 0x3c0a;
constexpr Ul kInstanceUidLabel = {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x01, 0x01, 0x00,
                                  0x01, 0x01, 0x15, 0x02, 0x00, 0x00, 0x00, 0x00};
// Fixed part of a partition pack up to and including the operational pattern.
constexpr std::size_t kPartitionFixedSize = 80;
constexpr std::size_t kMaxPartitionPack = 1 << 20;
constexpr std::size_t kMaxPrimer = 1 << 20;

// A forward-only view of the input with a few bytes of look-behind (for the run-in search)
// and the count of bytes consumed.
class Source {
public:
    explicit Source(ByteReader& in) : in_(in) {}

    std::uint64_t position() const { return position_; }

    // Reads exactly n bytes; false at the end of input.
    Result<bool> read_exact(std::uint8_t* into, std::size_t n) {
        auto got = read_upto(into, n);
        if (!got) return fail(std::move(got).error());
        return *got == n;
    }

    // Reads up to n bytes, fewer only at the end of input; returns how many.
    Result<std::size_t> read_upto(std::uint8_t* into, std::size_t n) {
        std::size_t from_pending = std::min(n, pending_.size() - pending_pos_);
        if (from_pending > 0) {
            std::memcpy(into, pending_.data() + pending_pos_, from_pending);
            pending_pos_ += from_pending;
        }
        std::size_t done = from_pending;
        while (done < n) {
            auto got = in_.read(into + done, n - done);
            if (!got) return fail(std::move(got).error());
            if (*got == 0) break;
            done += *got;
        }
        position_ += done;
        return done;
    }

    Result<void> skip(std::uint64_t n) {
        std::uint64_t from_pending = std::min<std::uint64_t>(n, pending_.size() - pending_pos_);
        pending_pos_ += static_cast<std::size_t>(from_pending);
        position_ += n;
        if (n > from_pending) return in_.skip(n - from_pending);
        return {};
    }

    // About n more bytes will be read from here (a hint for the input).
    void expect(std::uint64_t n) {
        const std::uint64_t pending = pending_.size() - pending_pos_;
        if (n > pending) in_.expect(n - pending);
    }

    // Puts bytes back in front of the input (used once, after the run-in search).
    void unread(std::string bytes) {
        position_ -= bytes.size();
        pending_ = std::move(bytes);
        pending_pos_ = 0;
    }

private:
    ByteReader& in_;
    std::string pending_;
    std::size_t pending_pos_ = 0;
    std::uint64_t position_ = 0;
};

struct KlvHeader {
    Ul key{};
    std::uint64_t length = 0;
    std::uint64_t offset = 0;  // where the key starts
};

// Reads a key and its BER length. Absent at a clean end of input.
Result<std::optional<KlvHeader>> read_klv_header(Source& src) {
    KlvHeader h;
    h.offset = src.position();
    // Key and first length byte in one read: none at all is a clean end, part of them a
    // truncated key.
    std::uint8_t first[17];
    auto read = src.read_upto(first, 17);
    if (!read) return fail(std::move(read).error());
    if (*read == 0) return std::nullopt;
    if (*read < 17) return fail(Error::mxf_native(fmt::format("truncated KLV key at byte {}", h.offset)));
    std::memcpy(h.key.data(), first, 16);
    auto extra = ber_extra_bytes(first[16]);
    if (!extra) return fail(Error::mxf_native(fmt::format("unsupported BER length byte 0x{:02x} at byte {}", first[16], h.offset + 16)));
    if (*extra == 0) {
        h.length = first[16];
        return h;
    }
    std::uint8_t len[8];
    auto got = src.read_exact(len, *extra);
    if (!got) return fail(std::move(got).error());
    if (!*got) return fail(Error::mxf_native(fmt::format("truncated BER length at byte {}", h.offset + 16)));
    for (std::size_t i = 0; i < *extra; ++i) h.length = h.length << 8 | len[i];
    return h;
}

// Finds the header partition pack key at the start of the input or within the run-in and
// leaves the source positioned at that key.
Result<void> find_partition_pack(Source& src) {
    std::string window(16, '\0');
    auto* w = reinterpret_cast<std::uint8_t*>(window.data());
    auto got = src.read_exact(w, 16);
    if (!got) return fail(std::move(got).error());
    if (!*got) return fail(Error::mxf_native("not an MXF file: too short for a partition pack"));
    if (is_partition_pack_prefix(w)) {
        src.unread(std::move(window));
        return {};
    }
    // The run-in: read up to 64 KiB more and search for the key prefix.
    std::string run_in(kMaxRunIn + 16, '\0');
    std::memcpy(run_in.data(), window.data(), 16);
    std::size_t have = 16;
    while (have < run_in.size()) {
        auto* p = reinterpret_cast<std::uint8_t*>(run_in.data()) + have;
        std::size_t want = std::min<std::size_t>(4096, run_in.size() - have);
        auto ok = src.read_exact(p, want);
        if (!ok) return fail(std::move(ok).error());
        if (!*ok) {
            // Short read at the end: find out how much did arrive via position.
            have = static_cast<std::size_t>(src.position());
            break;
        }
        have += want;
    }
    run_in.resize(have);
    const auto* base = reinterpret_cast<const std::uint8_t*>(run_in.data());
    for (std::size_t at = 1; at + 16 <= have && at <= kMaxRunIn; ++at) {
        if (base[at] == 0x06 && is_partition_pack_prefix(base + at)) {
            src.unread(run_in.substr(at));
            return {};
        }
    }
    return fail(Error::mxf_native("not an MXF file: no partition pack in the first 64 KiB"));
}

Result<void> read_value(Source& src, std::string& into, std::uint64_t length,
                                            std::uint64_t offset) {
    std::size_t start = into.size();
    // Grow step by step so a length beyond the real end of the file costs no memory.
    std::uint64_t left = length;
    while (left > 0) {
        std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(left, 1 << 16));
        std::size_t at = into.size();
        into.resize(at + chunk);
        auto got = src.read_exact(reinterpret_cast<std::uint8_t*>(into.data()) + at, chunk);
        if (!got) return fail(std::move(got).error());
        if (!*got) {
            into.resize(start);
            return fail(Error::mxf_native(fmt::format("KLV item at byte {} with length {} runs past the end of the file",
                                               offset, length)));
        }
        left -= chunk;
    }
    return {};
}

Result<void> parse_primer(const std::string& value, HeaderMetadata& header) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(value.data());
    if (value.size() < 8) return fail(Error::mxf_native("primer pack too short"));
    std::uint64_t count = be32(p);
    std::uint64_t item = be32(p + 4);
    if (item != 18 || count * item > value.size() - 8)
        return fail(Error::mxf_native(fmt::format("malformed primer pack ({} entries of {} bytes in {} bytes)", count, item,
                                           value.size())));
    header.primer.reserve(header.primer.size() + static_cast<std::size_t>(count));
    header.primer_labels.reserve(header.primer_labels.size() + static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint8_t* e = p + 8 + i * 18;
        Ul ul;
        std::memcpy(ul.data(), e + 2, 16);
        int at = header.primer.try_emplace(be16(e), static_cast<int>(header.primer_labels.size()));
        if (static_cast<std::size_t>(at) == header.primer_labels.size()) header.primer_labels.push_back(ul);
        else header.primer_labels[static_cast<std::size_t>(at)] = ul;
    }
    return {};
}

void parse_local_set(const Ul& key, std::size_t start, HeaderMetadata& header) {
    LocalSet set;
    set.key = key;
    set.first_item = static_cast<std::uint32_t>(header.items.size());
    const auto* base = reinterpret_cast<const std::uint8_t*>(header.bytes.data());
    std::size_t end = header.bytes.size();
    std::size_t pos = start;
    // A property running past the end of its set ends the set: what came before is kept.
    while (pos + 4 <= end) {
        std::uint16_t tag = be16(base + pos);
        std::uint16_t len = be16(base + pos + 2);
        pos += 4;
        if (len > end - pos) break;
        header.items.push_back({tag, len, static_cast<std::uint32_t>(pos)});
        if (len == 16 && !set.instance_uid) {
            bool is_uid = tag == kInstanceUidTag;
            if (const Ul* label = header.primer_label(tag)) is_uid = label_key(*label) == kInstanceUidLabel;
            if (is_uid) {
                Ul uid;
                std::memcpy(uid.data(), base + pos, 16);
                set.instance_uid = uid;
            }
        }
        pos += len;
    }
    set.item_count = static_cast<std::uint32_t>(header.items.size() - set.first_item);
    header.sets.push_back(std::move(set));
}

}  // namespace

Result<HeaderMetadata> read_header_metadata(ByteReader& in) {
    HeaderMetadata header;
    if (auto read = read_header_metadata(in, header); !read) return fail(std::move(read).error());
    return header;
}

Result<void> read_header_metadata(ByteReader& in, HeaderMetadata& header) {
    header.bytes.clear();
    header.primer_labels.clear();
    header.primer.clear();
    header.items.clear();
    header.sets.clear();
    Source src(in);
    if (auto found = find_partition_pack(src); !found) return fail(std::move(found).error());

    auto pack = read_klv_header(src);
    if (!pack) return fail(std::move(pack).error());
    if (!*pack) return fail(Error::mxf_native("not an MXF file: no partition pack"));
    if (classify_key((*pack)->key) != KeyKind::HeaderPartition)
        return fail(Error::mxf_native("no header partition: the first partition pack is not a header partition"));
    if ((*pack)->length < kPartitionFixedSize || (*pack)->length > kMaxPartitionPack)
        return fail(Error::mxf_native(fmt::format("malformed header partition pack (length {})", (*pack)->length)));
    std::string pack_value;
    if (auto ok = read_value(src, pack_value, (*pack)->length, (*pack)->offset); !ok)
        return fail(Error::mxf_native("truncated header partition pack"));
    std::uint64_t header_byte_count = be64(reinterpret_cast<const std::uint8_t*>(pack_value.data()) + 32);
    if (header_byte_count > kMaxHeaderBytes)
        return fail(Error::mxf_native(fmt::format("HeaderByteCount {} exceeds the {} MiB limit", header_byte_count,
                                           kMaxHeaderBytes >> 20)));
    // Writers that leave HeaderByteCount at 0 get read up to the first key that is not
    // header metadata, within the same limit.
    std::uint64_t budget = header_byte_count != 0 ? header_byte_count : kMaxHeaderBytes;
    // The whole header metadata and the key after it, fetched at once where the input can.
    if (header_byte_count != 0) src.expect(header_byte_count + 64);

    // Room for a typical header up front; a damaged count still grows the buffers step by step.
    header.bytes.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(budget, 64 << 10)));
    header.items.reserve(512);
    header.sets.reserve(64);
    bool have_primer = false;
    std::optional<std::uint64_t> metadata_start;  // counted from the primer: fill before it varies
    std::string primer_value;
    while (true) {
        if (metadata_start && src.position() - *metadata_start >= budget) break;
        auto klv = read_klv_header(src);
        if (!klv) return fail(std::move(klv).error());
        if (!*klv) break;  // end of file right after the header: nothing else to read
        const KlvHeader& h = **klv;
        KeyKind kind = classify_key(h.key);
        if (kind == KeyKind::Fill) {
            if (auto ok = src.skip(h.length); !ok) return fail(std::move(ok).error());
            continue;
        }
        if (kind == KeyKind::Primer) {
            if (h.length > kMaxPrimer)
                return fail(Error::mxf_native(fmt::format("primer pack of {} bytes is too large", h.length)));
            if (!metadata_start) metadata_start = h.offset;
            primer_value.clear();
            if (auto ok = read_value(src, primer_value, h.length, h.offset); !ok) return fail(std::move(ok).error());
            if (auto ok = parse_primer(primer_value, header); !ok) return fail(std::move(ok).error());
            have_primer = true;
            continue;
        }
        if (kind != KeyKind::LocalSet) break;
        if (!have_primer) return fail(Error::mxf_native("header metadata without a primer pack"));
        // A set may end a little past HeaderByteCount (writers disagree on what it counts);
        // only the overall limit is enforced here, the end of the file by read_value.
        if (h.length > kMaxHeaderBytes - header.bytes.size())
            return fail(Error::mxf_native(fmt::format("header metadata set at byte {} with length {} exceeds the {} MiB limit",
                                               h.offset, h.length, kMaxHeaderBytes >> 20)));
        std::size_t start = header.bytes.size();
        if (auto ok = read_value(src, header.bytes, h.length, h.offset); !ok) return fail(std::move(ok).error());
        parse_local_set(h.key, start, header);
    }
    if (!have_primer) return fail(Error::mxf_native("header partition without a primer pack"));
    return {};
}

}  // namespace vesk::regxml
