#include "core/mxf/regxml/regxml_document.h"

#include <bit>
#include <charconv>
#include <cstring>
#include <fmt/format.h>

#include "core/mxf/regxml/text_sink.h"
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

// Whether format_text's text can hold characters that XML text must not carry as they are.
enum class TextCheck { Failed, Plain, Scan };

// Bytes that make a value's text differ from its XML form: controls (tab and line feed pass
// as they are), markup characters, and the lead byte of U+FFFE/U+FFFF. Text without any of
// them is its own XML form; text with one goes through needs_escape and append_xml_text.
struct SpecialBytes {
    bool table[256] = {};
    constexpr SpecialBytes() {
        for (int c = 0; c < 0x20; ++c) table[c] = c != '\t' && c != '\n';
        table[static_cast<unsigned char>('&')] = table[static_cast<unsigned char>('<')] =
            table[static_cast<unsigned char>('>')] = table[0xef] = true;
    }
};
constexpr SpecialBytes kSpecial;

bool has_special_byte(const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (kSpecial.table[static_cast<unsigned char>(p[i])]) return true;
    return false;
}

// Line feed and up to kMaxDepth + 1 levels of two-space indentation.
constexpr std::size_t kIndentChars = 2 * (kMaxDepth + 2) + 1;
struct IndentText {
    char text[kIndentChars] = {};
    constexpr IndentText() {
        text[0] = '\n';
        for (std::size_t i = 1; i < kIndentChars; ++i) text[i] = ' ';
    }
};
constexpr IndentText kIndent;

void append_decimal(std::string& out, std::uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, static_cast<std::size_t>(r.ptr - buf));
}

// The value writers onto the sink: room for the longest form, then the cursor moved past it.
void append_decimal(TextSink& out, std::int64_t v) {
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
    out.advance_to(put_utf16(out.room(3 * (n / 2)), p, n, little));
}
void append_utf8(TextSink& out, const std::uint8_t* p, std::size_t n) {
    out.advance_to(put_utf8(out.room(3 * n), p, n));
}
void append_float(TextSink& out, double v) {
    std::string text;
    regxml::append_float(text, v);
    out += text;
}

// Writes the document straight into the caller's string: the body first, then the root start
// tag (which declares the namespaces the body turned out to use) is put in front of it.
class DocumentWriter {
public:
    DocumentWriter(const HeaderMetadata& header, const Dictionary& dictionary, std::string& out)
        : h_(header),
          d_(dictionary),
          target_(out),
          out_(out),
          start_(out.size()),
          visited_(header.sets.size(), 0),
          ns_used_(dictionary.namespaces().size(), 0),
          primer_elements_(header.primer_labels.size(), kUnresolved) {
        set_group_.reserve(h_.sets.size());
        set_by_uid_.reserve(h_.sets.size());
        for (std::size_t i = 0; i < h_.sets.size(); ++i) {
            set_group_.push_back(d_.group_index(h_.sets[i].key));
            if (h_.sets[i].instance_uid) set_by_uid_.try_emplace(*h_.sets[i].instance_uid, static_cast<int>(i));
        }
    }

    std::expected<void, std::string> write() {
        int root = -1;
        for (std::size_t i = 0; i < h_.sets.size() && root < 0; ++i)
            if (set_group_[i] >= 0 && d_.derives_from(set_group_[i], d_.preface_group())) root = static_cast<int>(i);
        if (root < 0) return std::unexpected("no Preface set in the header metadata");

        const GroupDef& g = d_.group(set_group_[static_cast<std::size_t>(root)]);
        visited_[static_cast<std::size_t>(root)] = 1;
        ns_used_[static_cast<std::size_t>(g.ns)] = 1;
        // The text runs about twice the size of the values; growing past that is rare.
        out_.reserve(start_ + 1024 + 2 * h_.bytes.size());
        write_properties(root, 1);
        if (too_large_) {
            out_.resize(start_);
            out_.finish();
            return std::unexpected(fmt::format("RegXML document exceeds {} MiB", kMaxDocumentBytes >> 20));
        }
        out_.finish();

        std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<";
        head += g.qname;
        for (std::size_t i = 0; i < ns_used_.size(); ++i)
            if (ns_used_[i]) {
                head += " xmlns:r";
                append_decimal(head, static_cast<std::uint64_t>(i));
                head += "=\"";
                head += d_.namespaces()[i];
                head += '"';
            }
        if (escape_used_) {
            head += " xmlns:reg=\"";
            head += kRegNamespace;
            head += '"';
        }
        head += '>';
        target_.insert(start_, head);
        target_ += "\n";
        target_ += g.tags.close();
        target_ += '\n';
        return {};
    }

private:
    static constexpr int kUnresolved = -2;

    const HeaderMetadata& h_;
    const Dictionary& d_;
    std::string& target_;
    TextSink out_;  // writes into target_
    std::size_t start_;
    std::vector<int> set_group_;
    UlIndex set_by_uid_;
    std::vector<char> visited_;
    std::vector<char> ns_used_;
    std::vector<int> primer_elements_;  // element of each primer label, worked out on first use
    std::string text_;
    bool escape_used_ = false;
    bool too_large_ = false;

    std::size_t body_size() const { return out_.size() - start_; }

    void indent(int depth) { out_.append(kIndent.text, 1 + static_cast<std::size_t>(depth) * 2); }

    void open(const Tags& tags, int ns, int depth) {
        indent(depth);
        out_ += tags.open();
        ns_used_[static_cast<std::size_t>(ns)] = 1;
    }

    void close(const Tags& tags, int depth, bool had_children) {
        if (had_children) indent(depth);
        out_ += tags.close();
    }

    // The element a local tag stands for in this set, or -1 (dark metadata).
    int element_for(int group, std::uint16_t tag) {
        int at = h_.primer.find(tag);
        if (at >= 0) {
            int& element = primer_elements_[static_cast<std::size_t>(at)];
            if (element == kUnresolved) element = d_.element_index(h_.primer_labels[static_cast<std::size_t>(at)]);
            return element;
        }
        // Dynamic tags mean something only through the primer.
        if (tag >= 0x8000) return -1;
        return d_.element_for_tag(group, tag);
    }

    void write_properties(int set, int depth) {
        const LocalSet& s = h_.sets[static_cast<std::size_t>(set)];
        int group = set_group_[static_cast<std::size_t>(set)];
        const LocalItem* item = h_.items.data() + s.first_item;
        for (const LocalItem* end = item + s.item_count; item != end; ++item) {
            if (too_large_) return;
            int element = element_for(group, item->tag);
            if (element < 0) continue;
            const ElementDef& e = d_.element(element);
            write_element(e.tags, e.ns, e.type, {h_.value(*item), item->length}, depth, false);
        }
    }

    // A strong reference target as a nested object; false when it cannot be written: not in
    // the file, of a group the dictionary does not know, already written (a cycle or a second
    // owner) or too deep.
    bool write_object(Bytes v, int depth) {
        if (v.n != 16 || depth > kMaxDepth) return false;
        Ul uid;
        std::memcpy(uid.data(), v.p, 16);
        int found = set_by_uid_.find(uid);
        if (found < 0) return false;
        auto set = static_cast<std::size_t>(found);
        if (visited_[set] || set_group_[set] < 0) return false;
        visited_[set] = 1;
        const GroupDef& g = d_.group(set_group_[set]);
        open(g.tags, g.ns, depth);
        write_properties(found, depth + 1);
        close(g.tags, depth, true);
        return true;
    }

    // Writes <qname>value</qname>; leaves nothing behind when the value does not fit its type.
    void write_element(const Tags& tags, int ns, int type, Bytes v, int depth, bool little) {
        if (depth > kMaxDepth) return;
        if (body_size() > kMaxDocumentBytes) {
            too_large_ = true;
            return;
        }
        const TypeForm& form = d_.form(type);
        if (form.text) {
            write_text_element(tags, ns, type, v, depth, little);
            return;
        }
        std::size_t mark = out_.size();
        open(tags, ns, depth);
        if (!write_children(form.resolved, v, depth + 1, little)) {
            out_.resize(mark);
            return;
        }
        close(tags, depth, true);
    }

    // The value's text is formatted in place after the start tag; only text holding characters
    // that XML must see escaped is taken out again and written through the escaping rules.
    void write_text_element(const Tags& tags, int ns, int type, Bytes v, int depth, bool little) {
        std::size_t mark = out_.size();
        indent(depth);
        out_ += tags.open();
        std::size_t text_start = out_.size();
        TextCheck check = format_text(type, v, little, out_);
        if (check == TextCheck::Failed) {
            out_.resize(mark);
            return;
        }
        if (check == TextCheck::Scan && has_special_byte(out_.data() + text_start, out_.size() - text_start)) {
            text_.assign(out_.data() + text_start, out_.size() - text_start);
            out_.resize(text_start - 1);  // back to before the start tag's '>'
            bool escaped = needs_escape(text_);
            if (escaped) {
                out_ += " reg:escape=\"true\"";
                escape_used_ = true;
            }
            out_ += '>';
            std::string xml;
            append_xml_text(xml, text_, escaped);
            out_ += xml;
        }
        ns_used_[static_cast<std::size_t>(ns)] = 1;
        close(tags, depth, false);
    }

    bool write_children(int resolved, Bytes v, int depth, bool little) {
        if (resolved < 0) return false;
        const TypeDef& td = d_.type(resolved);
        switch (td.kind) {
            case TypeKind::StrongReference: return write_object(v, depth);
            case TypeKind::Record: return write_record(td, v, depth, little);
            case TypeKind::FixedArray: return write_fixed_array(td, v, depth, little);
            case TypeKind::VariableArray:
            case TypeKind::Set: return write_batch(td, d_.form(resolved), v, depth, little);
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
            write_element(f.tags, f.ns, f.type, {v.p + pos, n}, depth, little);
            pos += n;
        }
        return pos == v.n;
    }

    bool write_fixed_array(const TypeDef& td, Bytes v, int depth, bool little) {
        auto item = d_.fixed_size(td.base);
        if (!item || *item == 0 || v.n != *item * td.size) return false;
        const TypeDef& base = d_.type(td.base);
        for (std::size_t i = 0; i < td.size; ++i)
            write_element(base.tags, base.ns, td.base, {v.p + i * *item, *item}, depth, little);
        return true;
    }

    // Arrays and batches: item count and item size (u32 each), then the items.
    bool write_batch(const TypeDef& td, const TypeForm& form, Bytes v, int depth, bool little) {
        if (v.n < 8 || td.base < 0) return false;
        std::uint64_t count = read_uint(v.p, 4, little);
        std::uint64_t item = read_uint(v.p + 4, 4, little);
        if (count == 0) return true;
        if (item == 0 || count > (v.n - 8) / item) return false;  // the count must fit the bytes
        if (auto expected = d_.fixed_size(td.base); expected && *expected != item) return false;
        const TypeDef& base = d_.type(td.base);
        for (std::uint64_t i = 0; i < count && !too_large_; ++i) {
            Bytes one{v.p + 8 + i * item, static_cast<std::size_t>(item)};
            if (form.strong_items) write_object(one, depth);  // an unwritable target is left out, the rest stays
            else write_element(base.tags, base.ns, td.base, one, depth, little);
        }
        return true;
    }

    // Appends the value's text. Plain: the text is made of digits, hex digits and the fixed
    // punctuation of identifiers, numbers and time stamps, so it is its own XML form. Scan: it
    // carries text from the file or the registers, which may need escaping.
    TextCheck format_text(int type, Bytes v, bool little, TextSink& out) {
        int t = d_.form(type).resolved;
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
                append_decimal(out, std::int64_t{static_cast<std::int8_t>(v.p[0])});
                out += '.';
                append_decimal(out, std::int64_t{static_cast<std::int8_t>(v.p[1])});
                return TextCheck::Plain;
            case SpecialType::Boolean:
                if (v.n != 1) return TextCheck::Failed;
                out += v.p[0] ? "True" : "False";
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

    TextCheck format_enumeration(const TypeDef& td, Bytes v, bool little, TextSink& out) {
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

    TextCheck format_weak_reference(Bytes v, TextSink& out) {
        if (v.n == 32) {
            append_umid(out, v.p);
            return TextCheck::Plain;
        }
        if (v.n != 16) return TextCheck::Failed;
        Ul id;
        std::memcpy(id.data(), v.p, 16);
        if (!is_smpte_label(v.p) && set_by_uid_.contains(id)) append_uuid(out, v.p);  // an InstanceUID
        else append_auid(out, v.p);
        return TextCheck::Plain;
    }

    // An Indirect value: optional byte-order byte ('B' or 'L'), the type's label, the value.
    TextCheck format_indirect(Bytes v, TextSink& out) {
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
            if (actual >= 0 && d_.form(actual).text) {
                TextCheck check = format_text(actual, {v.p + at + 16, v.n - at - 16}, little, out);
                if (check != TextCheck::Failed) return check;
            }
            out.resize(before);
        }
        append_hex(out, v.p, v.n);
        return TextCheck::Plain;
    }

    // UTF-16 strings one after the other, each NUL-terminated: written separated by line feeds.
    TextCheck format_string_array(Bytes v, bool little, TextSink& out) {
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
        return TextCheck::Scan;
    }
};

}  // namespace

std::expected<void, std::string> write_document(const HeaderMetadata& header, const Dictionary& dictionary,
                                                std::string& out) {
    return DocumentWriter(header, dictionary, out).write();
}

}  // namespace vesk::regxml
