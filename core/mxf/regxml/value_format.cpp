/*
 * Turns the bytes of one metadata value into text at the sink's cursor. The type is resolved
 * first; its special form decides, and failing that its kind. Enumerations, weak references and
 * Indirect values may find another type or set and come back through format_text. The result tells
 * the caller what to do next: Plain text goes out as it is, Scan text may hold characters that
 * need escaping, and Failed means the bytes do not fit the type, so the caller cuts the sink back
 * to where it stood.
 */
#include "core/mxf/regxml/value_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <string>

#include "core/mxf/regxml/value_text.h"

namespace vesk::regxml {

namespace {

// Flipping the sign bit and subtracting it again carries it into the upper bytes. For n = 1, 0xff
// becomes 0x7f - 0x80 = -1, while 0x7f becomes 0xff - 0x80 = 127. n must be at least 1, or the
// shift below is out of range.
std::int64_t sign_extend(std::uint64_t v, std::size_t n) {
    if (n >= 8) return static_cast<std::int64_t>(v);
    std::uint64_t sign = 1ull << (n * 8 - 1);
    return static_cast<std::int64_t>((v ^ sign) - sign);
}

// The value writers onto the sink: room for the longest form, then the cursor moved past it.
void append_decimal(TextSink& out, std::int64_t v) {
    // The longest 64-bit decimal has 20 characters, sign included, so to_chars cannot run out of
    // room and its error code needs no check.
    char* d = out.room(24);
    out.advance_to(std::to_chars(d, d + 24, v).ptr);
}
void append_decimal(TextSink& out, std::uint64_t v) {
    char* d = out.room(24);
    out.advance_to(std::to_chars(d, d + 24, v).ptr);
}
void append_hex(TextSink& out, const std::uint8_t* p, std::size_t n) { out.advance_to(put_hex(out.room(2 * n), p, n)); }
void append_uuid(TextSink& out, const std::uint8_t* p) { out.advance_to(put_uuid(out.room(kMaxUuidText), p)); }
void append_auid(TextSink& out, const std::uint8_t* p) { out.advance_to(put_auid(out.room(kMaxUlText), p)); }
void append_umid(TextSink& out, const std::uint8_t* p) { out.advance_to(put_umid(out.room(kMaxUmidText), p)); }
void append_timestamp(TextSink& out, const std::uint8_t* p) {
    out.advance_to(put_timestamp(out.room(kMaxTimestampText), p));
}
void append_rational(TextSink& out, std::int32_t numerator, std::int32_t denominator) {
    out.advance_to(put_rational(out.room(kMaxRationalText), numerator, denominator));
}
void append_utf16(TextSink& out, const std::uint8_t* p, std::size_t n, bool little) {
    // A UTF-16 unit takes at most three bytes in UTF-8, and a surrogate pair four for its two
    // units, so three per unit is enough.
    out.advance_to(put_utf16(out.room(3 * (n / 2)), p, n, little));
}
void append_utf8(TextSink& out, const std::uint8_t* p, std::size_t n) {
    out.advance_to(put_utf8(out.room(3 * n), p, n));
}
void append_float(TextSink& out, double v) {
    std::string text;
    // The namespace must be spelled out: the overload being defined here hides the one that
    // appends to a string.
    regxml::append_float(text, v);
    out += text;
}

bool starts_like_label(const std::uint8_t* p) { return p[0] == 0x06 && p[1] == 0x0e && p[2] == 0x2b && p[3] == 0x34; }

}  // namespace

TextCheck ValueFormatter::format_text(int type, Bytes v, bool little, TextSink& out) {
    int t = d_.form(type).resolved;
    // A type that cannot be resolved still gives a result, the raw bytes in hex, so its element
    // stays in the document.
    if (t < 0) {
        append_hex(out, v.p, v.n);
        return TextCheck::Plain;
    }
    const TypeDef& td = d_.type(t);
    switch (td.special) {
        case SpecialType::Auid:
            if (v.n != 16) return TextCheck::Failed;
            append_auid(out, v.p);
            return TextCheck::Plain;
        case SpecialType::Uuid:
            if (v.n != 16) return TextCheck::Failed;
            append_uuid(out, v.p);
            return TextCheck::Plain;
        case SpecialType::PackageId:
            if (v.n != 32) return TextCheck::Failed;
            append_umid(out, v.p);
            return TextCheck::Plain;
        case SpecialType::Rational:
            if (v.n != 8) return TextCheck::Failed;
            append_rational(out, static_cast<std::int32_t>(read_uint(v.p, 4, little)),
                            static_cast<std::int32_t>(read_uint(v.p + 4, 4, little)));
            return TextCheck::Plain;
        case SpecialType::TimeStamp:
            if (v.n != 8) return TextCheck::Failed;
            append_timestamp(out, v.p);
            return TextCheck::Plain;
        case SpecialType::Version:
            if (v.n != 2) return TextCheck::Failed;
            // Both bytes are signed: 01 03 gives "1.3" and ff 00 gives "-1.0". The explicit 64-bit
            // type is needed because a plain int would be ambiguous between the two append_decimal
            // overloads.
            append_decimal(out, std::int64_t{static_cast<std::int8_t>(v.p[0])});
            out += '.';
            append_decimal(out, std::int64_t{static_cast<std::int8_t>(v.p[1])});
            return TextCheck::Plain;
        case SpecialType::Boolean:
            if (v.n != 1) return TextCheck::Failed;
            // Any non-zero byte counts as true, not just 1.
            out += v.p[0] ? "True" : "False";
            return TextCheck::Plain;
        case SpecialType::ByteOrder:
            if (v.n != 2) return TextCheck::Failed;
            // The two byte-order marks, 'MM' and 'II'; anything else as the number it is.
            if (v.p[0] == 0x4d && v.p[1] == 0x4d) out += "BigEndian";
            else if (v.p[0] == 0x49 && v.p[1] == 0x49) out += "LittleEndian";
            else append_decimal(out, sign_extend(read_uint(v.p, 2, little), 2));
            return TextCheck::Plain;
        case SpecialType::Float32:
            if (v.n != 4) return TextCheck::Failed;
            append_float(out, std::bit_cast<float>(static_cast<std::uint32_t>(read_uint(v.p, 4, little))));
            return TextCheck::Plain;
        case SpecialType::Float16:
            if (v.n != 2) return TextCheck::Failed;
            append_float(out, half_to_double(static_cast<std::uint16_t>(read_uint(v.p, 2, little))));
            return TextCheck::Plain;
        case SpecialType::Utf16String: append_utf16(out, v.p, v.n, little); return TextCheck::Scan;
        case SpecialType::Utf8String:
        case SpecialType::Iso7String: append_utf8(out, v.p, v.n); return TextCheck::Scan;
        case SpecialType::None: break;
    }
    switch (td.kind) {
        case TypeKind::Integer: {
            // The length must be the declared size exactly, and at most the eight bytes that fit
            // the 64-bit value. With size 2, the big-endian bytes ff fe give -2 when signed and
            // 65534 when not.
            if (td.size == 0 || td.size > 8 || v.n != td.size) return TextCheck::Failed;
            std::uint64_t u = read_uint(v.p, v.n, little);
            if (td.is_signed) append_decimal(out, sign_extend(u, v.n));
            else append_decimal(out, u);
            return TextCheck::Plain;
        }
        case TypeKind::Enumeration: return format_enumeration(td, v, little, out);
        case TypeKind::Character:
            if (v.n != 2) return TextCheck::Failed;
            append_utf16(out, v.p, 2, little);
            return TextCheck::Scan;
        case TypeKind::String: {
            // The base type picks the encoding: characters mean UTF-16, anything else, an
            // unresolved base included, is read as UTF-8.
            int b = d_.resolve_type(td.base);
            if (b >= 0 && d_.type(b).kind == TypeKind::Character) append_utf16(out, v.p, v.n, little);
            else append_utf8(out, v.p, v.n);
            return TextCheck::Scan;
        }
        case TypeKind::WeakReference: return format_weak_reference(v, out);
        case TypeKind::Indirect: return format_indirect(v, out);
        case TypeKind::FixedArray:
        case TypeKind::VariableArray:
        case TypeKind::Set:
            if (d_.form(t).character_array) return format_string_array(v, little, out);
            append_hex(out, v.p, v.n);
            return TextCheck::Plain;
        default: append_hex(out, v.p, v.n); return TextCheck::Plain;
    }
}

// Looks the value up among the type's facets and writes the symbol of the first match. A value
// that no facet lists is still written, as its identifier or number, so only a wrong length or an
// unusable base type fails.
TextCheck ValueFormatter::format_enumeration(const TypeDef& td, Bytes v, bool little, TextSink& out) {
    int b = d_.resolve_type(td.base);
    if (b < 0) return TextCheck::Failed;
    const TypeDef& base = d_.type(b);
    if (base.special == SpecialType::Auid) {
        if (v.n != 16) return TextCheck::Failed;
        Ul label;
        std::memcpy(label.data(), v.p, 16);
        for (const Facet& f : td.facets)
            if (f.label && label_key(*f.label) == label_key(label)) {
                out += f.symbol;
                return TextCheck::Scan;
            }
        append_auid(out, v.p);
        return TextCheck::Plain;
    }
    if (base.kind == TypeKind::Integer && base.special == SpecialType::None) {
        if (base.size == 0 || base.size > 8 || v.n != base.size) return TextCheck::Failed;
        std::uint64_t u = read_uint(v.p, v.n, little);
        // Widened according to the base type's sign before comparing, so that a signed one-byte ff
        // matches a facet whose value is -1.
        std::int64_t value = base.is_signed ? sign_extend(u, v.n) : static_cast<std::int64_t>(u);
        for (const Facet& f : td.facets)
            if (!f.label && f.value == value && !f.text.empty()) {
                out += f.symbol;
                return TextCheck::Scan;
            }
        append_decimal(out, value);
        return TextCheck::Plain;
    }
    return format_text(td.base, v, little, out);
}

// A weak reference is written as the identifier of the set it points at: a package's PackageID
// (a UMID), a definition's identification label, any other set's InstanceUID. The file stores
// the target's InstanceUID (or, for definitions, often the label itself).
TextCheck ValueFormatter::format_weak_reference(Bytes v, TextSink& out) {
    // The 32 bytes are already a package's identifier, so no set has to be looked up.
    if (v.n == 32) {
        append_umid(out, v.p);
        return TextCheck::Plain;
    }
    if (v.n != 16) return TextCheck::Failed;
    // A label identifies its definition by itself and is written as it stands; only other values
    // are looked up as an InstanceUID.
    const int target = is_smpte_label(v.p) ? -1 : sets_.find(v.p);
    if (target < 0) {
        append_auid(out, v.p);
        return TextCheck::Plain;
    }
    // The target may have no usable identifier, or one whose bytes do not fit its type. The sink
    // then goes back to this point and the reference's own 16 bytes, the target's InstanceUID, are
    // written.
    const std::size_t before = out.size();
    const TextCheck check = format_target_identifier(static_cast<std::size_t>(target), out);
    if (check != TextCheck::Failed) return check;
    out.resize(before);
    append_uuid(out, v.p);
    return TextCheck::Plain;
}

// The target's own identifying property (the one its group marks as unique identifier), when
// it has one and the set holds it.
TextCheck ValueFormatter::format_target_identifier(std::size_t target, TextSink& out) {
    const int group = sets_.group(target);
    const int identifier = group < 0 ? -1 : d_.unique_id_element(group);
    if (identifier < 0) return TextCheck::Failed;
    const int type = d_.element(identifier).type;
    const int resolved = d_.form(type).resolved;
    // An identifier that is itself a reference would lead on to another set: not followed.
    if (resolved < 0 || d_.type(resolved).kind == TypeKind::WeakReference || !d_.form(type).text)
        return TextCheck::Failed;
    const LocalSet& set = h_.sets[target];
    const LocalItem* item = h_.items.data() + set.first_item;
    // The tag alone does not name the property, because the primer can assign it, so each item is
    // resolved to its element before comparing. The first match is used, read as big-endian.
    for (const LocalItem* end = item + set.item_count; item != end; ++item)
        if (sets_.element_for(group, item->tag) == identifier)
            return format_text(type, {h_.value(*item), item->length}, false, out);
    return TextCheck::Failed;
}

// Splits the value into an optional byte-order byte, a 16-byte type label and the actual value.
// With the order byte, 19 bytes leave a 2-byte value at offset 17. The returned value points into
// `v` and lives no longer than those bytes.
std::optional<IndirectValue> ValueFormatter::decode_indirect(Bytes v) const {
    // The label of the value's type, in one of the ways writers store it: as a universal label;
    // with its two halves swapped (the AUID order of AAF, the label's first eight bytes last);
    // and so swapped with the leading 4-, 2- and 2-byte fields in little-endian order, as
    // little-endian writers put them.
    auto type_of = [&](const std::uint8_t* p, bool little) -> int {
        Ul candidates[3];
        int count = 0;
        if (starts_like_label(p)) {
            std::memcpy(candidates[count++].data(), p, 16);
        } else if (starts_like_label(p + 8)) {
            Ul swapped;
            std::memcpy(swapped.data(), p + 8, 8);
            std::memcpy(swapped.data() + 8, p, 8);
            // The order byte does not settle how the label was stored, so both readings become
            // candidates, the reordered one first. Its first field, stored as 04 03 02 01, turns
            // into 01 02 03 04.
            if (little) {
                Ul fields = swapped;
                std::reverse(fields.begin() + 8, fields.begin() + 12);
                std::reverse(fields.begin() + 12, fields.begin() + 14);
                std::reverse(fields.begin() + 14, fields.begin() + 16);
                candidates[count++] = fields;
            }
            candidates[count++] = swapped;
        }
        for (int i = 0; i < count; ++i) {
            // A candidate counts only if the dictionary knows it and it has a text form. Refusing
            // another Indirect type keeps an Indirect value from directly wrapping a second one.
            const int type = d_.type_index(candidates[i]);
            if (type >= 0 && d_.form(type).text && d_.form(type).resolved >= 0 &&
                d_.type(d_.form(type).resolved).kind != TypeKind::Indirect)
                return type;
        }
        return -1;
    };
    if (v.n >= 17 && (v.p[0] == 0x42 || v.p[0] == 0x4c)) {
        const bool little = v.p[0] == 0x4c;
        if (const int type = type_of(v.p + 1, little); type >= 0) return IndirectValue{type, little, {v.p + 17, v.n - 17}};
    }
    // Also reached when the first byte looked like an order mark but no type followed it: a label
    // with swapped halves can begin with that same byte. Without a mark the value is taken as
    // big-endian.
    if (v.n >= 16) {
        if (const int type = type_of(v.p, false); type >= 0) return IndirectValue{type, false, {v.p + 16, v.n - 16}};
    }
    return std::nullopt;
}

// Without its element (inside an array, say) an Indirect value is its actual value's text.
TextCheck ValueFormatter::format_indirect(Bytes v, TextSink& out) {
    if (const auto indirect = decode_indirect(v)) {
        const std::size_t before = out.size();
        const TextCheck check = format_text(indirect->type, indirect->value, indirect->little, out);
        if (check != TextCheck::Failed) return check;
        out.resize(before);
    }
    // The hex covers the whole value, type label included, so nothing is lost when the type is
    // unknown or the bytes do not fit it.
    append_hex(out, v.p, v.n);
    return TextCheck::Plain;
}

// UTF-16 strings one after the other, each NUL-terminated: written separated by line feeds.
TextCheck ValueFormatter::format_string_array(Bytes v, bool little, TextSink& out) {
    std::size_t start = 0;
    bool first = true;
    // Steps through whole two-byte units; an odd last byte is not read. A string ends at a NUL or
    // at the last unit, so the final one may lack its terminator. Big-endian 00 41 00 00 00 42
    // gives "A" at i = 2, then a line feed and "B" at i = 4. A NUL at the very end adds no empty
    // line.
    for (std::size_t i = 0; i + 1 < v.n; i += 2) {
        bool nul = v.p[i] == 0 && v.p[i + 1] == 0;
        if (nul || i + 3 >= v.n) {
            std::size_t end = nul ? i : i + 2;
            if (!first) out += '\n';
            append_utf16(out, v.p + start, end - start, little);
            first = false;
            start = i + 2;
        }
    }
    return TextCheck::Scan;
}

}  // namespace vesk::regxml
