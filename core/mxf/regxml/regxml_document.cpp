#include "core/mxf/regxml/regxml_document.h"
#include "core/result.h"

#include <charconv>
#include <fmt/format.h>
#include <optional>
#include <string_view>

#include "core/mxf/regxml/set_index.h"
#include "core/mxf/regxml/text_sink.h"
#include "core/mxf/regxml/value_format.h"
#include "core/mxf/regxml/xml_text.h"

namespace vesk::regxml {

namespace {

// The local tag every header set gives its InstanceUID (ST 377-1).
constexpr std::uint16_t kInstanceUidTag = 0x3c0a;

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

// Writes the document straight into the caller's string: the body first, then the root start
// tag (which declares the namespaces the body turned out to use) is put in front of it.
class DocumentWriter {
public:
    DocumentWriter(const HeaderMetadata& header, const Dictionary& dictionary, std::string& out,
                   ElementSink* sink = nullptr, const LeafFilter* filter = nullptr)
        : h_(header),
          d_(dictionary),
          target_(out),
          out_(out),
          start_(out.size()),
          sets_(header, dictionary),
          values_(dictionary, header, sets_),
          visited_(header.sets.size(), 0),
          ns_used_(dictionary.namespaces().size(), 0),
          sink_(sink),
          filter_(filter) {}

    // The elements to the sink, the texts into the output string.
    Result<ElementWalk> walk() {
        const int root = preface();
        if (root < 0) return fail(Error::mxf_native("no Preface set in the header metadata"));
        const GroupDef& g = d_.group(sets_.group(static_cast<std::size_t>(root)));
        visited_[static_cast<std::size_t>(root)] = 1;
        out_.reserve(start_ + h_.bytes.size());
        sink_->open(local_name(g.tags));
        write_properties(root, 1);
        sink_->close();
        out_.finish();
        return needs_text_ ? ElementWalk::NeedsText : ElementWalk::Complete;
    }

    Result<void> write() {
        const int root = preface();
        if (root < 0) return fail(Error::mxf_native("no Preface set in the header metadata"));

        const GroupDef& g = d_.group(sets_.group(static_cast<std::size_t>(root)));
        visited_[static_cast<std::size_t>(root)] = 1;
        ns_used_[static_cast<std::size_t>(g.ns)] = 1;
        // The text runs about twice the size of the values; growing past that is rare.
        out_.reserve(start_ + 1024 + 2 * h_.bytes.size());
        const auto root_uid = uid_text(root);
        if (root_uid) reg_used_ = true;
        write_properties(root, 1);
        if (too_large_) {
            out_.resize(start_);
            out_.finish();
            return fail(Error::mxf_native(fmt::format("RegXML document exceeds {} MiB", kMaxDocumentBytes >> 20)));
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
        if (reg_used_) {
            head += " xmlns:reg=\"";
            head += kRegNamespace;
            head += '"';
        }
        if (root_uid) {
            head += " reg:uid=\"";
            head += *root_uid;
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
    const HeaderMetadata& h_;
    const Dictionary& d_;
    std::string& target_;
    TextSink out_;  // writes into target_
    std::size_t start_;
    SetIndex sets_;
    ValueFormatter values_;
    std::vector<char> visited_;
    std::vector<char> ns_used_;
    std::string text_;
    bool reg_used_ = false;  // an attribute of the RegXML namespace was written
    bool too_large_ = false;
    ElementSink* sink_;        // elements go here instead of text when set
    const LeafFilter* filter_;  // with a sink: the leaves it takes, or null for all
    std::size_t estimate_ = 0;  // with a sink: at least the size the text would have
    bool needs_text_ = false;

    int preface() const {
        for (std::size_t i = 0; i < sets_.size(); ++i)
            if (sets_.group(i) >= 0 && d_.derives_from(sets_.group(i), d_.preface_group())) return static_cast<int>(i);
        return -1;
    }

    // "<r1:Preface>" -> "Preface"
    static std::string_view local_name(const Tags& tags) {
        std::string_view name = tags.open();
        name = name.substr(1, name.size() - 2);
        return name.substr(name.find(':') + 1);
    }

    // An element of the text: indentation, both tags and room for attributes.
    void estimate(const Tags& tags, int depth) {
        estimate_ += 2 * tags.open().size() + 2 * static_cast<std::size_t>(depth) + 2 + 96;
    }

    std::size_t body_size() const { return out_.size() - start_; }

    void indent(int depth) { out_.append(kIndent.text, 1 + static_cast<std::size_t>(depth) * 2); }

    void open(const Tags& tags, int ns, int depth) {
        if (sink_) {
            estimate(tags, depth);
            sink_->open(local_name(tags));
            return;
        }
        indent(depth);
        out_ += tags.open();
        ns_used_[static_cast<std::size_t>(ns)] = 1;
    }

    void close(const Tags& tags, int depth, bool had_children) {
        if (sink_) {
            sink_->close();
            return;
        }
        if (had_children) indent(depth);
        out_ += tags.close();
    }

    void write_properties(int set, int depth) {
        const LocalSet& s = h_.sets[static_cast<std::size_t>(set)];
        int group = sets_.group(static_cast<std::size_t>(set));
        const LocalItem* item = h_.items.data() + s.first_item;
        for (const LocalItem* end = item + s.item_count; item != end; ++item) {
            if (too_large_) return;
            int element = sets_.element_for(group, item->tag);
            if (element < 0) continue;
            const ElementDef& e = d_.element(element);
            write_element(e.tags, e.ns, e.type, {h_.value(*item), item->length}, depth, false, element);
        }
    }

    // A strong reference target as a nested object; false when it cannot be written: not in
    // the file, of a group the dictionary does not know, already written (a cycle or a second
    // owner) or too deep.
    bool write_object(Bytes v, int depth) {
        if (v.n != 16 || depth > kMaxDepth) return false;
        int found = sets_.find(v.p);
        if (found < 0) return false;
        auto set = static_cast<std::size_t>(found);
        if (visited_[set] || sets_.group(set) < 0) return false;
        visited_[set] = 1;
        const GroupDef& g = d_.group(sets_.group(set));
        open(g.tags, g.ns, depth);
        write_uid_attribute(found);
        write_properties(found, depth + 1);
        close(g.tags, depth, true);
        return true;
    }

    // The set's InstanceUID as the InstanceID element writes it; nothing when it has none.
    std::optional<std::string> uid_text(int set) {
        const LocalSet& s = h_.sets[static_cast<std::size_t>(set)];
        const int group = sets_.group(static_cast<std::size_t>(set));
        const LocalItem* item = h_.items.data() + s.first_item;
        for (const LocalItem* end = item + s.item_count; item != end; ++item) {
            if (item->tag != kInstanceUidTag || item->length != 16) continue;
            const int element = sets_.element_for(group, item->tag);
            if (element < 0) return std::nullopt;
            const std::size_t mark = out_.size();
            const TextCheck check =
                values_.format_text(d_.element(element).type, {h_.value(*item), item->length}, false, out_);
            std::optional<std::string> text;
            if (check != TextCheck::Failed) text.emplace(out_.data() + mark, out_.size() - mark);
            out_.resize(mark);
            return text;
        }
        return std::nullopt;
    }

    // The set's InstanceUID also goes into its start tag, <r20:ContentStorage reg:uid="urn:uuid:…">,
    // as RegXML marks the elements of objects that others can refer to.
    void write_uid_attribute(int set) {
        if (sink_) return;
        const auto uid = uid_text(set);
        if (!uid) return;
        out_.resize(out_.size() - 1);  // before the start tag's '>'
        out_ += " reg:uid=\"";
        out_ += *uid;
        out_ += "\">";
        reg_used_ = true;
    }

    // Writes <qname>value</qname>; leaves nothing behind when the value does not fit its type.
    // `element` is the dictionary element of a set's property, -1 inside records and arrays.
    void write_element(const Tags& tags, int ns, int type, Bytes v, int depth, bool little, int element = -1) {
        if (depth > kMaxDepth) return;
        if (sink_ ? estimate_ > kMaxDocumentBytes : body_size() > kMaxDocumentBytes) {
            // With a sink the text's own size decides, so it is written after all.
            if (sink_) needs_text_ = true;
            too_large_ = true;
            return;
        }
        const TypeForm& form = d_.form(type);
        if (form.text) {
            if (sink_ && filter_ && !kept(tags, element)) {
                pass_over_text_element(tags, type, v, depth, little);
                return;
            }
            write_text_element(tags, ns, type, v, depth, little);
            return;
        }
        const std::size_t mark = out_.size();
        const std::size_t sink_mark = sink_ ? sink_->mark() : 0;
        open(tags, ns, depth);
        const std::size_t children = out_.size();
        if (!write_children(form.resolved, v, depth + 1, little)) {
            out_.resize(mark);
            if (sink_) sink_->drop(sink_mark);
            return;
        }
        // A set or array without items is an empty element, <r7:Packages/>.
        if (!sink_ && out_.size() == children) {
            out_.resize(children - 1);
            out_ += "/>";
            return;
        }
        close(tags, depth, true);
    }

    // The value's text is formatted in place after the start tag; only text holding characters
    // that XML must see escaped is taken out again and written through the escaping rules.
    void write_text_element(const Tags& tags, int ns, int type, Bytes v, int depth, bool little) {
        if (sink_) {
            hand_over_text_element(tags, type, v, depth, little);
            return;
        }
        std::size_t mark = out_.size();
        indent(depth);
        out_ += tags.open();
        TextCheck check;
        std::size_t text_start = out_.size();
        if (auto indirect = indirect_value(type, v)) {
            // The actual type goes into the start tag: <r7:IndirectValue reg:actualType="UTF16String">
            out_.resize(text_start - 1);
            out_ += " reg:actualType=\"";
            out_ += type_symbol(indirect->type);
            out_ += "\">";
            reg_used_ = true;
            text_start = out_.size();
            check = values_.format_text(indirect->type, indirect->value, indirect->little, out_);
            if (check == TextCheck::Failed) {
                // Bytes that do not fit their actual type: the whole value in hex, as unknown.
                out_.resize(mark);
                indent(depth);
                out_ += tags.open();
                text_start = out_.size();
                check = values_.format_text(type, v, little, out_);
            }
        } else {
            check = values_.format_text(type, v, little, out_);
        }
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
                reg_used_ = true;
            }
            out_ += '>';
            std::string xml;
            append_xml_text(xml, text_, escaped);
            out_ += xml;
        }
        ns_used_[static_cast<std::size_t>(ns)] = 1;
        close(tags, depth, false);
    }

    // The same value as write_text_element formats it, to the sink. A text the writer would
    // change on its way into the document (escaped form, or a carriage return that an XML reader
    // turns into a line feed) asks for the text instead.
    void hand_over_text_element(const Tags& tags, int type, Bytes v, int depth, bool little) {
        const std::size_t text_start = out_.size();
        TextCheck check = TextCheck::Failed;
        if (auto indirect = indirect_value(type, v)) {
            check = values_.format_text(indirect->type, indirect->value, indirect->little, out_);
            if (check == TextCheck::Failed) out_.resize(text_start);
        }
        if (check == TextCheck::Failed) check = values_.format_text(type, v, little, out_);
        if (check == TextCheck::Failed) {
            out_.resize(text_start);
            return;
        }
        const std::size_t length = out_.size() - text_start;
        if (check == TextCheck::Scan && has_special_byte(out_.data() + text_start, length)) {
            const std::string_view text(out_.data() + text_start, length);
            if (needs_escape(text) || text.find('\r') != std::string_view::npos) needs_text_ = true;
        }
        estimate(tags, depth);
        estimate_ += 8 * length;
        sink_->leaf(local_name(tags), text_start, length);
    }

    bool kept(const Tags& tags, int element) const {
        return element >= 0 ? filter_->keeps_element(element) : filter_->keeps_name(local_name(tags));
    }

    // A leaf the filter leaves out still counts toward the size the text would have: by a bound
    // where the value's bytes give one, else by its text, written and taken back again.
    void pass_over_text_element(const Tags& tags, int type, Bytes v, int depth, bool little) {
        if (const auto bound = text_bound(type, v)) {
            estimate(tags, depth);
            estimate_ += 8 * *bound;
            return;
        }
        const std::size_t text_start = out_.size();
        TextCheck check = TextCheck::Failed;
        if (auto indirect = indirect_value(type, v)) {
            check = values_.format_text(indirect->type, indirect->value, indirect->little, out_);
            if (check == TextCheck::Failed) out_.resize(text_start);
        }
        if (check == TextCheck::Failed) check = values_.format_text(type, v, little, out_);
        const std::size_t length = out_.size() - text_start;
        out_.resize(text_start);
        if (check == TextCheck::Failed) return;
        estimate(tags, depth);
        estimate_ += 8 * length;
    }

    // At least the length of a value's text, for the types whose text is bounded by its bytes:
    // numbers, identifiers, time stamps, strings, hexadecimal. Enumerations (their symbols),
    // weak references (their target's identifier) and indirect values are measured instead.
    std::optional<std::size_t> text_bound(int type, Bytes v) const {
        constexpr std::size_t fixed = 96;  // any fixed form: UMID, label, time stamp, number, …
        const int resolved = d_.form(type).resolved;
        if (resolved < 0) return 2 * v.n;
        const TypeDef& td = d_.type(resolved);
        if (td.special != SpecialType::None) return 3 * v.n + fixed;
        switch (td.kind) {
            case TypeKind::Enumeration:
            case TypeKind::WeakReference:
            case TypeKind::Indirect: return std::nullopt;
            default: return 4 * v.n + fixed;  // UTF-8 from UTF-16 or bytes, line feeds, hex
        }
    }

    // The parts of a value of an Indirect type, when its actual type is known.
    std::optional<IndirectValue> indirect_value(int type, Bytes v) const {
        if (!d_.form(type).indirect) return std::nullopt;
        return values_.decode_indirect(v);
    }

    // "r0:UTF16String" -> "UTF16String"
    std::string_view type_symbol(int type) const {
        const std::string_view qname = d_.type(type).qname;
        return qname.substr(qname.find(':') + 1);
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
};

}  // namespace

Result<void> write_document(const HeaderMetadata& header, const Dictionary& dictionary,
                                                std::string& out) {
    return DocumentWriter(header, dictionary, out).write();
}

Result<ElementWalk> walk_document(const HeaderMetadata& header, const Dictionary& dictionary,
                                                      ElementSink& sink, std::string& texts,
                                                      const LeafFilter* filter) {
    return DocumentWriter(header, dictionary, texts, &sink, filter).walk();
}

}  // namespace vesk::regxml
