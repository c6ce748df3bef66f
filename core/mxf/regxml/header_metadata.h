#pragma once
// The header metadata of an MXF file as read from its header partition: the primer's local
// tags and every local set in file order, with its properties still as raw bytes.
#include <cstdint>
#include "core/result.h"
#include <optional>
#include <string>
#include <vector>

#include "core/mxf/regxml/flat_index.h"
#include "core/mxf/regxml/klv.h"
#include "core/mxf/regxml/byte_reader.h"

namespace vesk::regxml {

// One (tag, value) item of a local set; the value lives in HeaderMetadata::bytes.
struct LocalItem {
    std::uint16_t tag = 0;
    std::uint16_t length = 0;
    std::uint32_t offset = 0;
};

// A set's items are HeaderMetadata::items[first_item, first_item + item_count): one array for
// the whole header instead of one allocation per set.
struct LocalSet {
    Ul key{};
    std::uint32_t first_item = 0;
    std::uint32_t item_count = 0;
    std::optional<Ul> instance_uid;  // the InstanceUID property, when present and 16 bytes
};

struct HeaderMetadata {
    std::string bytes;  // the values of every set, back to back
    std::vector<Ul> primer_labels;  // the primer's labels; a later entry for a tag replaces the earlier
    TagIndex primer;                // local tag → index into primer_labels
    std::vector<LocalItem> items;
    std::vector<LocalSet> sets;

    const std::uint8_t* value(const LocalItem& item) const {
        return reinterpret_cast<const std::uint8_t*>(bytes.data()) + item.offset;
    }
    // The label the primer gives a local tag, or null.
    const Ul* primer_label(std::uint16_t tag) const {
        int i = primer.find(tag);
        return i < 0 ? nullptr : &primer_labels[static_cast<std::size_t>(i)];
    }
};

// Upper bound of the header metadata read from one file; real headers are a few KiB to a few
// MiB, so anything larger is treated as damage rather than allocated.
inline constexpr std::uint64_t kMaxHeaderBytes = 64ull << 20;
// How far into the file the header partition pack may start (the run-in).
inline constexpr std::size_t kMaxRunIn = 65536;

// Reads the header partition pack, the primer pack and the header metadata sets, skipping
// fill, stopping at HeaderByteCount or at the first key that is neither fill nor a set.
Result<HeaderMetadata> read_header_metadata(ByteReader& in);
// The same into `header`, whose earlier content goes and whose storage is used again: a thread
// reading many files allocates for the first one only.
Result<void> read_header_metadata(ByteReader& in, HeaderMetadata& header);

}  // namespace vesk::regxml
