// Reading the RegXML writer's own documents without the XML library. Every file's document is
// of one plain form — the XML declaration, elements with simple attributes, character data and
// a few entity references — and building the XML library's node tree and then flattening it
// costs more than reading the form directly. Anything outside that form is left to the XML
// library, so a document this accepts is one the library reads to the same tree.
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/mxf/regxml/byte_scan.h"
#include "core/mxf/regxml_fields.h"

namespace vesk {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

enum : unsigned char {
    kNameStart = 1,  // may start a name
    kName = 2,       // may continue a name
    kSpace = 4,      // white space as the XML library skips it between elements
    kTextStop = 8,   // ends or interrupts a run of character data
    kValueStop = 16, // ends or interrupts an attribute value
    kColon = 32,     // separates a name's prefix
};

struct CharClasses {
    unsigned char of[256] = {};
    constexpr CharClasses() {
        for (int c = 'a'; c <= 'z'; ++c) of[c] = kNameStart | kName;
        for (int c = 'A'; c <= 'Z'; ++c) of[c] = kNameStart | kName;
        of[static_cast<unsigned char>('_')] = kNameStart | kName;
        of[static_cast<unsigned char>(':')] = kNameStart | kName | kColon;
        for (int c = '0'; c <= '9'; ++c) of[c] = kName;
        of[static_cast<unsigned char>('-')] = of[static_cast<unsigned char>('.')] = kName;
        of[static_cast<unsigned char>(' ')] = of[static_cast<unsigned char>('\t')] =
            of[static_cast<unsigned char>('\n')] = kSpace;
        // A carriage return would be normalised by the library, a NUL ends its input.
        for (unsigned char c : {'<', '&', '\0', '\r'}) of[c] |= kTextStop | kValueStop;
        for (unsigned char c : {'"', '\t', '\n'}) of[c] |= kValueStop;
    }
};
constexpr CharClasses kClass;

// The entity references the writer uses and what they stand for.
struct Reference {
    std::string_view text;
    char value;
};
constexpr Reference kReferences[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}, {"&#xD;", '\r'},
};

// The reference starting at p (which points at '&'), or null.
const Reference* reference_at(const char* p, const char* end) {
    for (const Reference& r : kReferences)
        if (static_cast<std::size_t>(end - p) >= r.text.size() && std::memcmp(p, r.text.data(), r.text.size()) == 0)
            return &r;
    return nullptr;
}

class PlainReader {
public:
    using Index = ElementTree::Index;
    using Element = ElementTree::Element;

    PlainReader(const std::string& xml, std::vector<Element>& elements)
        : p_(xml.data()), end_(xml.data() + xml.size()), elements_(elements) {}

    // Reads the whole document; false at the first thing outside the plain form.
    bool read() {
        if (static_cast<std::size_t>(end_ - p_) < kDeclaration.size() ||
            std::memcmp(p_, kDeclaration.data(), kDeclaration.size()) != 0)
            return false;
        p_ += kDeclaration.size();
        skip_space();
        if (p_ == end_ || *p_ != '<' || !start_tag()) return false;
        while (!open_.empty()) {
            if (p_ == end_) return false;
            bool ok = *p_ != '<' ? text() : p_ + 1 < end_ && p_[1] == '/' ? end_tag() : start_tag();
            if (!ok) return false;
        }
        skip_space();
        return p_ == end_;
    }

    // Elements whose value holds entity references, to be decoded once the document is known
    // to be plain (the buffer stays untouched until then).
    const std::vector<Index>& with_references() const { return with_references_; }

private:
    struct Open {
        Index index;
        std::string_view qname;
        Index last_child;
        bool has_value;
    };

    const char* p_;
    const char* end_;
    std::vector<Element>& elements_;
    std::vector<Open> open_;
    std::vector<Index> with_references_;

    // The string's terminating NUL (readable at end_) is in no class but the stops, so the
    // class loops below end at the end of the input without a bounds check.
    static bool is(const char* at, unsigned char cls) { return (kClass.of[static_cast<unsigned char>(*at)] & cls) != 0; }

    void skip_space() {
        while (is(p_, kSpace)) ++p_;
    }

    // A name at p_; empty when there is none. `local` gets the part after the last ':'.
    std::string_view name(std::string_view* local = nullptr) {
        const char* start = p_;
        if (!is(p_, kNameStart)) return {};
        const char *first_colon, *last_colon;
        p_ = regxml::scan_name(p_, end_, &first_colon, &last_colon);
        const char* local_start = last_colon ? last_colon + 1 : start;
        if (local) *local = {local_start, static_cast<std::size_t>(p_ - local_start)};
        return {start, static_cast<std::size_t>(p_ - start)};
    }

    // <name attr="value" ...> (p_ at '<'); empty-element tags are left to the library.
    bool start_tag() {
        ++p_;
        std::string_view local;
        const std::string_view qname = name(&local);
        if (qname.empty()) return false;
        for (;;) {
            if (p_ == end_) return false;
            if (*p_ == '>') {
                ++p_;
                break;
            }
            if (*p_ != ' ') return false;
            ++p_;
            if (name().empty() || p_ + 1 >= end_ || p_[0] != '=' || p_[1] != '"') return false;
            p_ += 2;
            while (!is(p_, kValueStop)) ++p_;
            if (*p_ != '"') return false;
            ++p_;
        }
        const auto index = static_cast<Index>(elements_.size());
        Element element;
        element.name = local;
        if (!open_.empty()) {
            Open& parent = open_.back();
            element.parent = parent.index;
            if (parent.last_child == ElementTree::none)
                elements_[parent.index].first_child = index;
            else
                elements_[parent.last_child].next_sibling = index;
            parent.last_child = index;
        }
        elements_.push_back(element);
        open_.push_back({index, qname, ElementTree::none, false});
        return true;
    }

    // </name> of the innermost open element (p_ at '<').
    bool end_tag() {
        p_ += 2;
        const Open& top = open_.back();
        const std::size_t n = top.qname.size();
        if (static_cast<std::size_t>(end_ - p_) < n + 1 || std::memcmp(p_, top.qname.data(), n) != 0 || p_[n] != '>')
            return false;
        p_ += n + 1;
        elements_[top.index].end = static_cast<Index>(elements_.size());
        open_.pop_back();
        return true;
    }

    // Character data up to the next '<'. A run of white space only is no value (the library
    // drops it); the first other run is the element's value.
    bool text() {
        const char* start = p_;
        // Mostly a line feed and indentation before the next tag.
        const char* q = regxml::skip_all<' ', '\t', '\n'>(p_, end_);
        if (q == end_) return false;  // the input ends inside an element
        if (*q == '<') {
            p_ = q;
            return true;  // white space only
        }
        bool references = false;
        const char* lt = nullptr;
        for (q = stop(q); q < end_; q = stop(q)) {
            if (*q == '<') {
                lt = q;
                break;
            }
            if (*q != '&') return false;  // a NUL or a carriage return
            const Reference* r = reference_at(q, end_);
            if (!r) return false;
            q += r->text.size();
            references = true;
        }
        if (!lt) return false;
        p_ = lt;
        Open& top = open_.back();
        if (top.has_value) return true;
        top.has_value = true;
        elements_[top.index].value = {start, static_cast<std::size_t>(lt - start)};
        if (references) with_references_.push_back(top.index);
        return true;
    }

    // The next '<', '&', carriage return or NUL.
    const char* stop(const char* q) const { return regxml::find_any<'<', '&', '\r', '\0'>(q, end_); }
};

}  // namespace

std::optional<ElementTree> ElementTree::parse_plain(std::string& xml) {
    ElementTree tree;
    // About one element per 35 bytes of the writer's output.
    tree.elements_.reserve(xml.size() / 32 + 8);
    PlainReader reader(xml, tree.elements_);
    if (!reader.read()) return std::nullopt;
    // Decode the references in place: each value only shrinks, and values never overlap.
    char* const base = xml.data();
    for (const Index i : reader.with_references()) {
        std::string_view& value = tree.elements_[i].value;
        char* const start = base + (value.data() - base);
        const char* from = start;
        const char* const end = from + value.size();
        char* to = start;
        while (from < end) {
            if (*from == '&') {
                const auto* r = reference_at(from, end);  // known to be one of the writer's
                *to++ = r->value;
                from += r->text.size();
            } else {
                *to++ = *from++;
            }
        }
        value = {start, static_cast<std::size_t>(to - start)};
    }
    return tree;
}

}  // namespace vesk
