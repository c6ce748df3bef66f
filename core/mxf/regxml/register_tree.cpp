/*
 * Reads a register's XML into a flat vector of nodes linked by index, in one of two ways.
 * PlainRegisterReader makes a single forward pass over the bytes with a stack of open elements,
 * and gives up at the first construct it does not know; read_with_library lets pugixml parse the
 * text and copies its elements into the same node shape. Names and values are views: into the
 * caller's text, into decoded_ for values that held references, or into the pugixml document held
 * by library_. Whatever a view points into has to live as long as the tree.
 */
#include "core/mxf/regxml/register_tree.h"

#include "core/mxf/regxml/byte_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <fmt/format.h>

namespace vesk::regxml {

namespace {

// The classes are bits so that one byte can belong to several: ':' is kNameStart, kName and
// kColon, 1 + 2 + 16 = 19.
enum : unsigned char {
    kNameStart = 1,
    kName = 2,
    kSpace = 4,      // what the XML library skips as white space
    kValueStop = 8,  // ends or interrupts an attribute value
    kColon = 16,     // separates a name's prefix
};

// Table filled at compile time, one entry per byte value. Bytes from 0x80 up have no class, so a
// name starting with one is outside the plain form, while attribute values let them through.
struct CharClasses {
    unsigned char of[256] = {};
    constexpr CharClasses() {
        for (int c = 'a'; c <= 'z'; ++c) of[c] = kNameStart | kName;
        for (int c = 'A'; c <= 'Z'; ++c) of[c] = kNameStart | kName;
        of[static_cast<unsigned char>('_')] = kNameStart | kName;
        of[static_cast<unsigned char>(':')] = kNameStart | kName | kColon;
        for (int c = '0'; c <= '9'; ++c) of[c] = kName;
        of[static_cast<unsigned char>('-')] = of[static_cast<unsigned char>('.')] = kName;
        for (unsigned char c : {' ', '\t', '\n', '\r'}) of[c] = kSpace;
        for (unsigned char c : {'"', '<', '&', '\0'}) of[c] |= kValueStop;
    }
};
constexpr CharClasses kClass;

// The cast keeps the index within 0 to 255 where char is signed.
bool is(char c, unsigned char cls) { return (kClass.of[static_cast<unsigned char>(c)] & cls) != 0; }

struct Named {
    std::string_view text;
    char value;
};
constexpr Named kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};

// Appends the character a reference at p stands for and returns its length; 0 when it is not
// one of the predefined entities or a decimal reference to a plain character.
std::size_t decode_reference(std::string_view rest, std::string* out) {
    for (const Named& n : kNamed)
        if (rest.starts_with(n.text)) {
            if (out) *out += n.value;
            return n.text.size();
        }
    if (!rest.starts_with("&#")) return 0;
    std::uint32_t cp = 0;
    std::size_t i = 2;
    // Stopping at i = 9 allows seven digits, at most 9999999, so cp cannot overflow. An eighth
    // digit then sits where ';' is required and the reference is refused. A hexadecimal reference
    // stops at its 'x' with i still 2 and is refused as well.
    for (; i < rest.size() && i < 9 && rest[i] >= '0' && rest[i] <= '9'; ++i) cp = cp * 10 + (rest[i] - '0');
    if (i == 2 || i >= rest.size() || rest[i] != ';') return 0;
    // Only characters whose UTF-8 form is beyond doubt: no NUL, surrogates, non-characters
    // U+FFFE/U+FFFF or values past U+10FFFF.
    if (cp == 0 || (cp >= 0xd800 && cp <= 0xdfff) || cp == 0xfffe || cp == 0xffff || cp > 0x10ffff) return 0;
    // With a null out the reference is only checked and measured. For "&#233;" cp is 0xE9, the
    // bytes appended are 0xC3 0xA9, and the length returned is 6.
    if (out) {
        if (cp < 0x80) {
            *out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            *out += static_cast<char>(0xc0 | cp >> 6);
            *out += static_cast<char>(0x80 | (cp & 0x3f));
        } else if (cp < 0x10000) {
            *out += static_cast<char>(0xe0 | cp >> 12);
            *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            *out += static_cast<char>(0x80 | (cp & 0x3f));
        } else {
            *out += static_cast<char>(0xf0 | cp >> 18);
            *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
            *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
            *out += static_cast<char>(0x80 | (cp & 0x3f));
        }
    }
    return i + 1;
}

}  // namespace

// Reads the plain form; `ok` stays false at the first thing outside it.
class PlainRegisterReader {
public:
    using Index = RegisterTree::Index;

    explicit PlainRegisterReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    // On false the tree may be partly filled, and read_plain discards it. A root written as an
    // empty element leaves open_ empty, so the loop is skipped; anything but white space and
    // comments after the root fails the final test.
    bool read(RegisterTree& tree) {
        tree_ = &tree;
        // About one element per 40 bytes of register text.
        tree.nodes_.reserve(static_cast<std::size_t>(end_ - p_) / 40 + 16);
        if (!skip_misc()) return false;
        if (at_end() || *p_ != '<' || !start_tag()) return false;
        while (!open_.empty()) {
            if (at_end()) return false;
            bool ok;
            // The order of these tests matters: p_[1] may be read only once two bytes are known to
            // remain.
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
    // An element whose end tag has not been met yet. last_child lets the next child be linked
    // without walking its siblings, and has_value marks that the first run of text was taken.
    // Indices are used because nodes_ may reallocate as it grows.
    struct Open {
        Index index;
        Index last_child;
        bool has_value;
    };

    const char* p_;
    const char* end_;
    RegisterTree* tree_ = nullptr;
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
        // Both callers have matched "<!--", so skipping four bytes stays inside the input. For
        // "<!--a-->" close is 1 and p_ moves on by 4 + 1 + 3 = 8.
        const std::string_view rest(p_ + 4, static_cast<std::size_t>(end_ - p_ - 4));
        const auto close = rest.find("-->");
        if (close == std::string_view::npos) return false;
        p_ += 4 + close + 3;
        return true;
    }

    // A name; `local` gets the part after its first ':' (the register reader's local name).
    std::string_view name(std::string_view* local) {
        const char* start = p_;
        if (!here_is(kNameStart)) return {};
        const char *first_colon, *last_colon;
        p_ = scan_name(p_, end_, &first_colon, &last_colon);
        // For "a:b:c" the local name is "b:c". read_with_library also splits at the first colon,
        // and the two must agree or a lookup by name would depend on which reader ran.
        const char* local_start = first_colon ? first_colon + 1 : start;
        if (local) *local = {local_start, static_cast<std::size_t>(p_ - local_start)};
        return {start, static_cast<std::size_t>(p_ - start)};
    }

    // Attributes are checked for form but not stored. Exactly one space must precede each, so a
    // line break between attributes, single quotes or a space before "/>" all make the document
    // fall outside the plain form.
    bool start_tag() {
        ++p_;
        std::string_view local;
        const std::string_view qname = name(&local);
        if (qname.empty()) return false;
        bool empty = false;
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
            if (name(nullptr).empty() || !starts_with("=\"")) return false;
            p_ += 2;
            while (p_ < end_ && !is(*p_, kValueStop)) ++p_;
            // The scan also stops at '<', '&' and NUL, and any of these ends the plain read here.
            if (at_end() || *p_ != '"') return false;
            ++p_;
        }
        auto& nodes = tree_->nodes_;
        const auto index = static_cast<Index>(nodes.size());
        // The new node's index is linked in before the node is pushed, so index must equal the
        // vector's size at this point and nothing may be added in between.
        if (!open_.empty()) {
            Open& parent = open_.back();
            if (parent.last_child == RegisterTree::none)
                nodes[parent.index].first_child = index;
            else
                nodes[parent.last_child].next_sibling = index;
            parent.last_child = index;
        }
        nodes.push_back({qname, local, {}, RegisterTree::none, RegisterTree::none});
        // An empty element is never opened, because no end tag will come to close it.
        if (!empty) open_.push_back({index, RegisterTree::none, false});
        return true;
    }

    bool end_tag() {
        p_ += 2;
        const std::string_view qname = tree_->nodes_[open_.back().index].qname;
        // The length test guards the read of the byte after the name. That byte must be '>', so
        // "</KindX>" does not close Kind, and neither does "</Kind >".
        if (!starts_with(qname) || static_cast<std::size_t>(end_ - p_) <= qname.size() || p_[qname.size()] != '>')
            return false;
        p_ += qname.size() + 1;
        open_.pop_back();
        return true;
    }

    // Character data up to the next '<'; white space only is no value, the first other run is.
    bool text() {
        // Kept from before the white space is skipped, because leading white space is part of a
        // value that has other characters after it.
        const char* start = p_;
        // Mostly a line feed and indentation before the next tag, or a value that starts right
        // away.
        const char* q = skip_all<' ', '\t', '\n', '\r'>(p_, end_);
        if (q == end_) return false;  // the input ends inside an element
        if (*q == '<') {
            p_ = q;
            return true;  // white space only
        }
        bool references = false;
        const char* lt = nullptr;
        // This pass only checks the references, so text without any needs no copy. Carriage
        // returns are not looked for and stay in the value, as the library options used below do
        // not normalise line ends either.
        for (q = find_any<'<', '&', '\0'>(q, end_); q < end_; q = find_any<'<', '&', '\0'>(q, end_)) {
            if (*q == '<') {
                lt = q;
                break;
            }
            if (*q != '&') return false;  // a NUL
            const std::size_t n = decode_reference({q, static_cast<std::size_t>(end_ - q)}, nullptr);
            if (n == 0) return false;
            q += n;
            references = true;
        }
        if (!lt) return false;
        p_ = lt;
        Open& top = open_.back();
        // A later run, such as the b in "a<!--c-->b", has been checked like the first but is
        // dropped, and the value stays "a".
        if (top.has_value) return true;
        top.has_value = true;
        std::string_view value(start, static_cast<std::size_t>(lt - start));
        if (references) {
            // A deque does not move its strings when it grows at the end, so views to earlier
            // decoded values stay valid. "A&amp;B" is stored as "A&B".
            std::string& decoded = tree_->decoded_.emplace_back();
            for (std::size_t i = 0; i < value.size();) {
                // The length is never 0 here, since the scan above accepted each reference; a 0
                // would make this loop run forever.
                if (value[i] == '&') i += decode_reference(value.substr(i), &decoded);
                else decoded += value[i++];
            }
            value = decoded;
        }
        tree_->nodes_[top.index].value = value;
        return true;
    }
};

std::optional<RegisterTree> RegisterTree::read_plain(std::string_view text) {
    RegisterTree tree;
    if (!PlainRegisterReader(text).read(tree)) return std::nullopt;
    return tree;
}

std::expected<RegisterTree, std::string> RegisterTree::read_with_library(std::string_view text) {
    auto doc = std::make_shared<pugi::xml_document>();
    // load_buffer parses a private copy, so the caller's text stays unchanged and the views taken
    // below point into doc.
    const pugi::xml_parse_result r =
        doc->load_buffer(text.data(), text.size(), pugi::parse_minimal | pugi::parse_escapes, pugi::encoding_utf8);
    if (!r) return std::unexpected(fmt::format("{} at byte {}", r.description(), r.offset));
    const pugi::xml_node root = doc->document_element();
    if (!root) return std::unexpected(fmt::format("{} at byte {}", "No document element found", text.size()));
    RegisterTree tree;
    // Preorder walk over the elements, linking each to its parent's previous element child.
    struct Frame {
        pugi::xml_node node;
        Index index;
    };
    auto add = [&](pugi::xml_node n) {
        const char* qname = n.name();
        std::string_view q(qname);
        const auto colon = q.find(':');
        // Without a text child child_value gives an empty string, which matches the empty value of
        // the plain reader.
        tree.nodes_.push_back({q, colon == std::string_view::npos ? q : q.substr(colon + 1), n.child_value(), none, none});
        return static_cast<Index>(tree.nodes_.size() - 1);
    };
    std::vector<Frame> stack{{root, add(root)}};
    while (!stack.empty()) {
        const Frame frame = stack.back();
        stack.pop_back();
        Index previous = none;
        std::vector<Frame> children;
        // All children of an element get their indices before any grandchild. With a root holding
        // A and B, and A holding C, the indices are root 0, A 1, B 2, C 3, where the plain reader
        // gives C 2 and B 3. Code that needs document order must follow the links, not the
        // indices.
        for (pugi::xml_node c = frame.node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            const Index i = add(c);
            if (previous == none) tree.nodes_[frame.index].first_child = i;
            else tree.nodes_[previous].next_sibling = i;
            previous = i;
            children.push_back({c, i});
        }
        // Pushed in reverse so that the first child is popped and expanded first.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    // Hands the document to the tree, as the name and value views would dangle once doc was
    // destroyed.
    tree.library_ = std::move(doc);
    return tree;
}

}  // namespace vesk::regxml
