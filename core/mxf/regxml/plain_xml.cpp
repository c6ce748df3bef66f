// Reading the plain form of XML directly. The register files (megabytes, read at every start
// of the program) and the RegXML of every file are of one simple form; building the XML
// library's node tree and then flattening it costs several times more than reading the form
// directly. Anything outside the form is left to the library, so a document this accepts is
// one the library reads to the same tree.
#include <cstdint>
#include <cstring>

#include "core/mxf/regxml/byte_scan.h"
#include "core/mxf/regxml/element_tree.h"
#include "core/utf8.h"

namespace vesk {

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

enum : unsigned char {
    kNameStart = 1,  // may start a name
    kName = 2,       // may continue a name
    kSpace = 4,      // white space as the XML library skips it between elements
};

struct CharClasses {
    unsigned char of[256] = {};
    constexpr CharClasses() {
        for (int c = 'a'; c <= 'z'; ++c) of[c] = kNameStart | kName;
        for (int c = 'A'; c <= 'Z'; ++c) of[c] = kNameStart | kName;
        of[static_cast<unsigned char>('_')] = of[static_cast<unsigned char>(':')] = kNameStart | kName;
        for (int c = '0'; c <= '9'; ++c) of[c] = kName;
        of[static_cast<unsigned char>('-')] = of[static_cast<unsigned char>('.')] = kName;
        for (unsigned char c : {' ', '\t', '\n', '\r'}) of[c] = kSpace;
    }
};
constexpr CharClasses kClass;

bool is(char c, unsigned char cls) { return (kClass.of[static_cast<unsigned char>(c)] & cls) != 0; }

struct Named {
    std::string_view text;
    char value;
};
constexpr Named kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length of the reference at the start of `rest` (which starts with '&'), appending the
// character it stands for to `out` when given; 0 when it is not a predefined entity or a
// character reference whose meaning is beyond doubt.
std::size_t reference(std::string_view rest, std::string* out) {
    for (const Named& n : kNamed)
        if (rest.starts_with(n.text)) {
            if (out) *out += n.value;
            return n.text.size();
        }
    if (!rest.starts_with("&#")) return 0;
    const bool hex = rest.size() > 2 && rest[2] == 'x';
    std::size_t i = hex ? 3 : 2;
    const std::size_t first = i;
    std::uint32_t cp = 0;
    // Seven digits reach past U+10FFFF in either base, so nothing overflows.
    for (; i < rest.size() && i < first + 7; ++i) {
        const int digit = hex ? hex_digit(rest[i]) : (rest[i] >= '0' && rest[i] <= '9' ? rest[i] - '0' : -1);
        if (digit < 0) break;
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(digit);
    }
    if (i == first || i >= rest.size() || rest[i] != ';') return 0;
    // Only characters whose UTF-8 form is beyond doubt: no NUL, surrogates, non-characters
    // U+FFFE/U+FFFF or values past U+10FFFF.
    if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF || cp > 0x10FFFF) return 0;
    if (out) append_utf8(*out, cp);
    return i + 1;
}

// The value with its references decoded and its line ends normalised ("\r\n" and a lone "\r"
// become "\n"), as the XML library gives it.
std::string decode(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size();) {
        if (raw[i] == '&') {
            i += reference(raw.substr(i), &out);
        } else if (raw[i] == '\r') {
            out += '\n';
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
        } else {
            out += raw[i++];
        }
    }
    return out;
}

}  // namespace

class PlainXmlReader {
public:
    using Index = ElementTree::Index;
    using Element = ElementTree::Element;

    PlainXmlReader(std::string_view xml, ElementTree& tree)
        : p_(xml.data()), end_(xml.data() + xml.size()), tree_(tree), elements_(tree.elements_) {}

    // Reads the whole document; false at the first thing outside the plain form.
    bool read() {
        if (starts_with(kDeclaration)) p_ += kDeclaration.size();
        if (!skip_misc()) return false;
        if (at_end() || *p_ != '<' || !start_tag()) return false;
        while (!open_.empty()) {
            if (at_end()) return false;
            bool ok;
            if (*p_ != '<') ok = text();
            else if (end_ - p_ < 2) ok = false;
            else if (p_[1] == '/') ok = end_tag();
            else if (p_[1] == '!') ok = starts_with("<!--") && comment();
            else ok = start_tag();
            if (!ok) return false;
        }
        if (!skip_misc()) return false;
        return at_end();
    }

private:
    struct Open {
        Index index;
        Index last_child;
        bool has_value;
    };

    const char* p_;
    const char* end_;
    ElementTree& tree_;
    std::vector<Element>& elements_;
    std::vector<Open> open_;

    bool at_end() const { return p_ >= end_; }
    bool starts_with(std::string_view s) const {
        return static_cast<std::size_t>(end_ - p_) >= s.size() && std::memcmp(p_, s.data(), s.size()) == 0;
    }
    bool here_is(unsigned char cls) const { return p_ < end_ && is(*p_, cls); }

    // White space and comments outside the root element.
    bool skip_misc() {
        for (;;) {
            while (here_is(kSpace)) ++p_;
            if (!starts_with("<!--")) return true;
            if (!comment()) return false;
        }
    }

    bool comment() {
        const std::string_view rest(p_ + 4, static_cast<std::size_t>(end_ - p_ - 4));
        const auto close = rest.find("-->");
        if (close == std::string_view::npos) return false;
        p_ += 4 + close + 3;
        return true;
    }

    // A name at p_; empty when there is none. `local` gets the part after the last ':'.
    std::string_view name(std::string_view* local = nullptr) {
        const char* start = p_;
        if (!here_is(kNameStart)) return {};
        const char *first_colon, *last_colon;
        p_ = regxml::scan_name(p_, end_, &first_colon, &last_colon);
        const char* local_start = last_colon ? last_colon + 1 : start;
        if (local) *local = {local_start, static_cast<std::size_t>(p_ - local_start)};
        return {start, static_cast<std::size_t>(p_ - start)};
    }

    // <name attr="value" ...> or <name .../> (p_ at '<').
    bool start_tag() {
        ++p_;
        std::string_view local;
        const std::string_view qname = name(&local);
        if (qname.empty()) return false;
        bool empty = false;
        bool escaped = false;
        for (;;) {
            if (at_end()) return false;
            if (*p_ == '>') {
                ++p_;
                break;
            }
            if (*p_ == '/') {
                if (!starts_with("/>")) return false;
                p_ += 2;
                empty = true;
                break;
            }
            if (*p_ != ' ') return false;
            ++p_;
            std::string_view attribute;
            if (name(&attribute).empty() || !starts_with("=\"")) return false;
            p_ += 2;
            const char* value = p_;
            p_ = regxml::find_any<'"', '<', '&', '\0'>(p_, end_);
            if (at_end() || *p_ != '"') return false;
            if (attribute == "escape" && std::string_view(value, static_cast<std::size_t>(p_ - value)) == "true")
                escaped = true;
            ++p_;
        }
        const auto index = static_cast<Index>(elements_.size());
        Element element;
        element.qname = qname;
        element.name = local;
        element.escaped = escaped;
        if (!open_.empty()) {
            Open& parent = open_.back();
            element.parent = parent.index;
            if (parent.last_child == ElementTree::none)
                elements_[parent.index].first_child = index;
            else
                elements_[parent.last_child].next_sibling = index;
            parent.last_child = index;
        }
        if (empty) element.end = index + 1;
        elements_.push_back(element);
        if (!empty) open_.push_back({index, ElementTree::none, false});
        return true;
    }

    // </name> of the innermost open element (p_ at '<').
    bool end_tag() {
        p_ += 2;
        const Index index = open_.back().index;
        const std::string_view qname = elements_[index].qname;
        if (!starts_with(qname) || static_cast<std::size_t>(end_ - p_) <= qname.size() || p_[qname.size()] != '>')
            return false;
        p_ += qname.size() + 1;
        elements_[index].end = static_cast<Index>(elements_.size());
        open_.pop_back();
        return true;
    }

    // Character data up to the next '<'. A run of white space only is no value (the library
    // drops it); the first other run is the element's value.
    bool text() {
        const char* start = p_;
        // Mostly a line feed and indentation before the next tag.
        const char* q = regxml::skip_all<' ', '\t', '\n', '\r'>(p_, end_);
        if (q == end_) return false;  // the input ends inside an element
        if (*q == '<') {
            p_ = q;
            return true;  // white space only
        }
        // The leading white space belongs to the value too, carriage returns included.
        bool decoded = std::memchr(start, '\r', static_cast<std::size_t>(q - start)) != nullptr;
        const char* lt = nullptr;
        for (q = stop(q); q < end_; q = stop(q)) {
            if (*q == '<') {
                lt = q;
                break;
            }
            if (*q == '\0') return false;  // the library would end its input here
            const std::size_t n = *q == '\r' ? 1 : reference({q, static_cast<std::size_t>(end_ - q)}, nullptr);
            if (n == 0) return false;
            q += n;
            decoded = true;
        }
        if (!lt) return false;
        p_ = lt;
        Open& top = open_.back();
        if (top.has_value) return true;
        top.has_value = true;
        std::string_view value(start, static_cast<std::size_t>(lt - start));
        if (decoded) value = tree_.decoded_.emplace_front(decode(value));
        elements_[top.index].value = value;
        return true;
    }

    // The next '<', '&', carriage return or NUL.
    const char* stop(const char* q) const { return regxml::find_any<'<', '&', '\r', '\0'>(q, end_); }
};

std::optional<ElementTree> ElementTree::read_plain(std::string_view xml) {
    ElementTree tree;
    // About one element per 32 to 40 bytes of the writers' output.
    tree.elements_.reserve(xml.size() / 32 + 16);
    if (!PlainXmlReader(xml, tree).read()) return std::nullopt;
    return tree;
}

}  // namespace vesk
