#include "core/mxf/regxml/regxml_document.h"

#include <bit>
#include <cstring>
#include <fmt/format.h>

#include "core/mxf/regxml/value_text.h"
#include "core/mxf/regxml/xml_text.h"

namespace vesk::regxml {

namespace {

struct Bytes {
    const std::uint8_t* p = nullptr;
    std::size_t n = 0;
};

std::uint64_t read_uint(const std::uint8_t* p, std::size_t n, bool little) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v = v << 8 | p[little ? n - 1 - i : i];
    return v;
}

std::int64_t sign_extend(std::uint64_t v, std::size_t n) {
    if (n >= 8) return static_cast<std::int64_t>(v);
    std::uint64_t sign = 1ull << (n * 8 - 1);
    return static_cast<std::int64_t>((v ^ sign) - sign);
}

class DocumentWriter {
public:
    DocumentWriter(const HeaderMetadata& header, const Dictionary& dictionary)
        : h_(header), d_(dictionary), visited_(header.sets.size(), 0), ns_used_(dictionary.namespaces().size(), 0) {
        set_group_.reserve(h_.sets.size());
        for (std::size_t i = 0; i < h_.sets.size(); ++i) {
            set_group_.push_back(d_.group_index(h_.sets[i].key));
            if (h_.sets[i].instance_uid) set_by_uid_.try_emplace(*h_.sets[i].instance_uid, static_cast<int>(i));
        }
    }

    std::expected<void, std::string> write(std::string& out) {
        int root = -1;
        for (std::size_t i = 0; i < h_.sets.size() && root < 0; ++i)
            if (set_group_[i] >= 0 && d_.derives_from(set_group_[i], d_.preface_group())) root = static_cast<int>(i);
        if (root < 0) return std::unexpected("no Preface set in the header metadata");

        const GroupDef& g = d_.group(set_group_[static_cast<std::size_t>(root)]);
        visited_[static_cast<std::size_t>(root)] = 1;
        ns_used_[static_cast<std::size_t>(g.ns)] = 1;
        write_properties(root, 1);
        if (too_large_) return std::unexpected(fmt::format("RegXML document exceeds {} MiB", kMaxDocumentBytes >> 20));

        out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<";
        out += g.qname;
        for (std::size_t i = 0; i < ns_used_.size(); ++i)
            if (ns_used_[i]) out += fmt::format(" xmlns:r{}=\"{}\"", i, d_.namespaces()[i]);
        if (escape_used_) out += fmt::format(" xmlns:reg=\"{}\"", kRegNamespace);
        out += '>';
        out += body_;
        out += "\n</";
        out += g.qname;
        out += ">\n";
        return {};
    }

private:
    const HeaderMetadata& h_;
    const Dictionary& d_;
    std::vector<int> set_group_;
    std::unordered_map<Ul, int, UlHash> set_by_uid_;
    std::vector<char> visited_;
    std::vector<char> ns_used_;
    std::string body_;
    std::string text_;
    bool escape_used_ = false;
    bool too_large_ = false;

    void indent(int depth) {
        body_ += '\n';
        body_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    void open(const std::string& qname, int ns, int depth) {
        indent(depth);
        body_ += '<';
        body_ += qname;
        body_ += '>';
        ns_used_[static_cast<std::size_t>(ns)] = 1;
    }

    void close(const std::string& qname, int depth, bool had_children) {
        if (had_children) indent(depth);
        body_ += "</";
        body_ += qname;
        body_ += '>';
    }

    // The element a local tag stands for in this set, or -1 (dark metadata).
    int element_for(int group, std::uint16_t tag) const {
        if (auto it = h_.primer.find(tag); it != h_.primer.end()) return d_.element_index(it->second);
        // Dynamic tags mean something only through the primer.
        if (tag >= 0x8000) return -1;
        return d_.element_for_tag(group, tag);
    }

    void write_properties(int set, int depth) {
        const LocalSet& s = h_.sets[static_cast<std::size_t>(set)];
        int group = set_group_[static_cast<std::size_t>(set)];
        for (const LocalItem& item : s.items) {
            if (too_large_) return;
            int element = element_for(group, item.tag);
            if (element < 0) continue;
            const ElementDef& e = d_.element(element);
            write_element(e.qname, e.ns, e.type, {h_.value(item), item.length}, depth, false);
        }
    }

    // A strong reference target as a nested object; false when it cannot be written: not in
    // the file, of a group the dictionary does not know, already written (a cycle or a second
    // owner) or too deep.
    bool write_object(Bytes v, int depth) {
        if (v.n != 16 || depth > kMaxDepth) return false;
        Ul uid;
        std::memcpy(uid.data(), v.p, 16);
        auto it = set_by_uid_.find(uid);
        if (it == set_by_uid_.end()) return false;
        auto set = static_cast<std::size_t>(it->second);
        if (visited_[set] || set_group_[set] < 0) return false;
        visited_[set] = 1;
        const GroupDef& g = d_.group(set_group_[set]);
        open(g.qname, g.ns, depth);
        write_properties(it->second, depth + 1);
        close(g.qname, depth, true);
        return true;
    }

    bool text_form(int type) const {
        int t = d_.resolve_type(type);
        if (t < 0) return true;  // written as hex
        const TypeDef& td = d_.type(t);
        if (td.special != SpecialType::None) return true;
        switch (td.kind) {
            case TypeKind::Record:
            case TypeKind::StrongReference: return false;
            case TypeKind::FixedArray:
            case TypeKind::VariableArray:
            case TypeKind::Set: return byte_array(td) || character_array(td);
            default: return true;
        }
    }

    bool byte_array(const TypeDef& array) const {
        int b = d_.resolve_type(array.base);
        if (b < 0) return false;
        const TypeDef& base = d_.type(b);
        return base.kind == TypeKind::Integer && base.special == SpecialType::None && base.size == 1;
    }

    bool character_array(const TypeDef& array) const {
        int b = d_.resolve_type(array.base);
        return b >= 0 && d_.type(b).kind == TypeKind::Character;
    }

    // Writes <qname>value</qname>; leaves nothing behind when the value does not fit its type.
    void write_element(const std::string& qname, int ns, int type, Bytes v, int depth, bool little) {
        if (depth > kMaxDepth) return;
        if (body_.size() > kMaxDocumentBytes) {
            too_large_ = true;
            return;
        }
        if (text_form(type)) {
            text_.clear();
            if (!format_text(type, v, little, text_)) return;
            bool escaped = needs_escape(text_);
            indent(depth);
            body_ += '<';
            body_ += qname;
            if (escaped) {
                body_ += " reg:escape=\"true\"";
                escape_used_ = true;
            }
            body_ += '>';
            ns_used_[static_cast<std::size_t>(ns)] = 1;
            append_xml_text(body_, text_, escaped);
            close(qname, depth, false);
            return;
        }
        std::size_t mark = body_.size();
        open(qname, ns, depth);
        if (!write_children(type, v, depth + 1, little)) {
            body_.resize(mark);
            return;
        }
        close(qname, depth, true);
    }

    bool write_children(int type, Bytes v, int depth, bool little) {
        int t = d_.resolve_type(type);
        if (t < 0) return false;
        const TypeDef& td = d_.type(t);
        switch (td.kind) {
            case TypeKind::StrongReference: return write_object(v, depth);
            case TypeKind::Record: return write_record(td, v, depth, little);
            case TypeKind::FixedArray: return write_fixed_array(td, v, depth, little);
            case TypeKind::VariableArray:
            case TypeKind::Set: return write_batch(td, v, depth, little);
            default: return false;
        }
    }

    bool write_record(const TypeDef& td, Bytes v, int depth, bool little) {
        std::size_t pos = 0;
        for (std::size_t i = 0; i < td.facets.size(); ++i) {
            const Facet& f = td.facets[i];
            auto size = d_.fixed_size(f.type);
            bool last = i + 1 == td.facets.size();
            if (!size && !last) return false;  // a variable member can only be the last one
            std::size_t n = size ? *size : v.n - pos;
            if (n > v.n - pos) return false;
            write_element(f.qname, f.ns, f.type, {v.p + pos, n}, depth, little);
            pos += n;
        }
        return pos == v.n;
    }

    bool write_fixed_array(const TypeDef& td, Bytes v, int depth, bool little) {
        auto item = d_.fixed_size(td.base);
        if (!item || *item == 0 || v.n != *item * td.size) return false;
        const TypeDef& base = d_.type(td.base);
        for (std::size_t i = 0; i < td.size; ++i)
            write_element(base.qname, base.ns, td.base, {v.p + i * *item, *item}, depth, little);
        return true;
    }

    // Arrays and batches: item count and item size (u32 each), then the items.
    bool write_batch(const TypeDef& td, Bytes v, int depth, bool little) {
        if (v.n < 8 || td.base < 0) return false;
        std::uint64_t count = read_uint(v.p, 4, little);
        std::uint64_t item = read_uint(v.p + 4, 4, little);
        if (count == 0) return true;
        if (item == 0 || count > (v.n - 8) / item) return false;  // the count must fit the bytes
        if (auto expected = d_.fixed_size(td.base); expected && *expected != item) return false;
        int base_resolved = d_.resolve_type(td.base);
        bool strong = base_resolved >= 0 && d_.type(base_resolved).kind == TypeKind::StrongReference;
        const TypeDef& base = d_.type(td.base);
        for (std::uint64_t i = 0; i < count && !too_large_; ++i) {
            Bytes one{v.p + 8 + i * item, static_cast<std::size_t>(item)};
            if (strong) write_object(one, depth);  // an unwritable target is left out, the rest stays
            else write_element(base.qname, base.ns, td.base, one, depth, little);
        }
        return true;
    }

    bool format_text(int type, Bytes v, bool little, std::string& out) {
        int t = d_.resolve_type(type);
        if (t < 0) {
            append_hex(out, v.p, v.n);
            return true;
        }
        const TypeDef& td = d_.type(t);
        switch (td.special) {
            case SpecialType::Auid:
                if (v.n != 16) return false;
                append_auid(out, v.p);
                return true;
            case SpecialType::Uuid:
                if (v.n != 16) return false;
                append_uuid(out, v.p);
                return true;
            case SpecialType::PackageId:
                if (v.n != 32) return false;
                append_umid(out, v.p);
                return true;
            case SpecialType::Rational:
                if (v.n != 8) return false;
                append_rational(out, static_cast<std::int32_t>(read_uint(v.p, 4, little)),
                                static_cast<std::int32_t>(read_uint(v.p + 4, 4, little)));
                return true;
            case SpecialType::TimeStamp:
                if (v.n != 8) return false;
                append_timestamp(out, v.p);
                return true;
            case SpecialType::Version:
                if (v.n != 2) return false;
                out += fmt::format("{}.{}", static_cast<std::int8_t>(v.p[0]), static_cast<std::int8_t>(v.p[1]));
                return true;
            case SpecialType::Boolean:
                if (v.n != 1) return false;
                out += v.p[0] ? "True" : "False";
                return true;
            case SpecialType::Float32:
                if (v.n != 4) return false;
                append_float(out, std::bit_cast<float>(static_cast<std::uint32_t>(read_uint(v.p, 4, little))));
                return true;
            case SpecialType::Float16:
                if (v.n != 2) return false;
                append_float(out, half_to_double(static_cast<std::uint16_t>(read_uint(v.p, 2, little))));
                return true;
            case SpecialType::Utf16String: append_utf16(out, v.p, v.n, little); return true;
            case SpecialType::Utf8String:
            case SpecialType::Iso7String: append_utf8(out, v.p, v.n); return true;
            case SpecialType::None: break;
        }
        switch (td.kind) {
            case TypeKind::Integer: {
                if (td.size == 0 || td.size > 8 || v.n != td.size) return false;
                std::uint64_t u = read_uint(v.p, v.n, little);
                if (td.is_signed) out += fmt::format("{}", sign_extend(u, v.n));
                else out += fmt::format("{}", u);
                return true;
            }
            case TypeKind::Enumeration: return format_enumeration(td, v, little, out);
            case TypeKind::Character:
                if (v.n != 2) return false;
                append_utf16(out, v.p, 2, little);
                return true;
            case TypeKind::String: {
                int b = d_.resolve_type(td.base);
                if (b >= 0 && d_.type(b).kind == TypeKind::Character) append_utf16(out, v.p, v.n, little);
                else append_utf8(out, v.p, v.n);
                return true;
            }
            case TypeKind::WeakReference: return format_weak_reference(v, out);
            case TypeKind::Indirect: return format_indirect(v, out);
            case TypeKind::FixedArray:
            case TypeKind::VariableArray:
            case TypeKind::Set:
                if (character_array(td)) return format_string_array(v, little, out);
                append_hex(out, v.p, v.n);
                return true;
            default: append_hex(out, v.p, v.n); return true;
        }
    }

    bool format_enumeration(const TypeDef& td, Bytes v, bool little, std::string& out) {
        int b = d_.resolve_type(td.base);
        if (b < 0) return false;
        const TypeDef& base = d_.type(b);
        if (base.special == SpecialType::Auid) {
            if (v.n != 16) return false;
            Ul label;
            std::memcpy(label.data(), v.p, 16);
            for (const Facet& f : td.facets)
                if (f.label && label_key(*f.label) == label_key(label)) {
                    out += f.symbol;
                    return true;
                }
            append_auid(out, v.p);
            return true;
        }
        if (base.kind == TypeKind::Integer && base.special == SpecialType::None) {
            if (base.size == 0 || base.size > 8 || v.n != base.size) return false;
            std::uint64_t u = read_uint(v.p, v.n, little);
            std::int64_t value = base.is_signed ? sign_extend(u, v.n) : static_cast<std::int64_t>(u);
            for (const Facet& f : td.facets)
                if (!f.label && f.value == value && !f.text.empty()) {
                    out += f.symbol;
                    return true;
                }
            out += fmt::format("{}", value);
            return true;
        }
        return format_text(td.base, v, little, out);
    }

    bool format_weak_reference(Bytes v, std::string& out) {
        if (v.n == 32) {
            append_umid(out, v.p);
            return true;
        }
        if (v.n != 16) return false;
        Ul id;
        std::memcpy(id.data(), v.p, 16);
        if (!is_smpte_label(v.p) && set_by_uid_.contains(id)) append_uuid(out, v.p);  // an InstanceUID
        else append_auid(out, v.p);
        return true;
    }

    // An Indirect value: optional byte-order byte ('B' or 'L'), the type's label, the value.
    bool format_indirect(Bytes v, std::string& out) {
        bool little = false;
        std::size_t at = 0;
        if (v.n >= 17 && (v.p[0] == 0x42 || v.p[0] == 0x4c) && is_smpte_label(v.p + 1)) {
            little = v.p[0] == 0x4c;
            at = 1;
        }
        if (v.n >= at + 16 && is_smpte_label(v.p + at)) {
            Ul label;
            std::memcpy(label.data(), v.p + at, 16);
            int actual = d_.type_index(label);
            std::size_t before = out.size();
            if (actual >= 0 && text_form(actual) && format_text(actual, {v.p + at + 16, v.n - at - 16}, little, out))
                return true;
            out.resize(before);
        }
        append_hex(out, v.p, v.n);
        return true;
    }

    // UTF-16 strings one after the other, each NUL-terminated: written separated by line feeds.
    bool format_string_array(Bytes v, bool little, std::string& out) {
        std::size_t start = 0;
        bool first = true;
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
        return true;
    }
};

}  // namespace

std::expected<void, std::string> write_document(const HeaderMetadata& header, const Dictionary& dictionary,
                                                std::string& out) {
    return DocumentWriter(header, dictionary).write(out);
}

}  // namespace vesk::regxml
