#pragma once
// The text of one property value by its type, as RegXML writes it: numbers in decimal,
// identifiers and time stamps in their fixed forms, enumerations by symbol, strings as text,
// weak references by the identifier of their target, indirect values by their actual type.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/mxf/regxml/dictionary.h"
#include "core/mxf/regxml/header_metadata.h"
#include "core/mxf/regxml/set_index.h"
#include "core/mxf/regxml/text_sink.h"

namespace vesk::regxml {

// A value's bytes inside the header.
struct Bytes {
    const std::uint8_t* p = nullptr;
    std::size_t n = 0;
};

// What became of a value's text. Failed: the bytes do not fit the type and nothing was kept.
// Plain: the text is made of digits, hex digits and the fixed punctuation of identifiers,
// numbers and time stamps, so it is its own XML form. Scan: it carries text from the file or
// the registers, which may need escaping.
enum class TextCheck { Failed, Plain, Scan };

// An Indirect value taken apart: the type its bytes have, their byte order, and the bytes.
struct IndirectValue {
    int type = -1;
    bool little = false;
    Bytes value;
};

// An unsigned integer of n bytes (at most 8), big-endian unless `little`.
inline std::uint64_t read_uint(const std::uint8_t* p, std::size_t n, bool little) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v << 8 | p[little ? n - 1 - i : i];
    return v;
}

class ValueFormatter {
public:
    ValueFormatter(const Dictionary& dictionary, const HeaderMetadata& header, SetIndex& sets)
        : d_(dictionary), h_(header), sets_(sets) {}

    // Appends the text of a value of `type` (any index; unknown types give hex digits).
    TextCheck format_text(int type, Bytes v, bool little, TextSink& out);

    // An Indirect value: an optional byte-order byte ('B' or 'L'), the 16-byte label of the
    // value's type, the value. Absent when the label names no type written as text.
    std::optional<IndirectValue> decode_indirect(Bytes v) const;

private:
    const Dictionary& d_;
    const HeaderMetadata& h_;
    SetIndex& sets_;

    TextCheck format_enumeration(const TypeDef& td, Bytes v, bool little, TextSink& out);
    TextCheck format_weak_reference(Bytes v, TextSink& out);
    TextCheck format_target_identifier(std::size_t target, TextSink& out);
    TextCheck format_indirect(Bytes v, TextSink& out);
    TextCheck format_string_array(Bytes v, bool little, TextSink& out);
};

}  // namespace vesk::regxml
