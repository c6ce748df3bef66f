#pragma once
// Reading properties out of a RegXML document. The document's elements are flattened once into
// document order (an ElementTree), so the repeated searches of the interpretation are loops
// over index ranges instead of walks through the XML library's nodes: the descendants of an
// element are exactly the elements that follow it up to its `end`.
//
// Elements are matched by local name (the namespace prefix is ignored; every RegXML writer picks
// its own), exactly and case-sensitively.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

namespace vesk {

class ElementTree {
public:
    using Index = std::uint32_t;
    static constexpr Index none = std::numeric_limits<Index>::max();

    struct Element {
        std::string_view name;  // local name
        Index parent = none;
        Index first_child = none;
        Index next_sibling = none;
        Index end = 0;  // one past the last descendant
        std::string_view value;  // the element's own character data, untrimmed (the XML reader's child value)
    };

    // The element `root` and everything below it; the tree views the document's storage, so the
    // document must outlive it.
    explicit ElementTree(const pugi::xml_node& root);

    // Reads a document of the plain form the RegXML writer produces — its XML declaration, then
    // elements with simple attributes, text and the few entity references the writer uses —
    // without the XML library, decoding the text in place. Absent, with `xml` untouched, when
    // the document is not of that form (comments, CDATA, other references, carriage returns,
    // anything malformed): the caller then parses it with the XML library, which gives the same
    // tree for every document this accepts. The tree views `xml`, which must outlive it.
    static std::optional<ElementTree> parse_plain(std::string& xml);

    Index root() const { return 0; }
    bool empty() const { return elements_.empty(); }
    const Element& operator[](Index i) const { return elements_[i]; }

    // The first child of `parent` with that local name, or none.
    Index child(Index parent, std::string_view name) const;
    // The first descendant of `ancestor` (document order) with that local name, or none.
    Index descendant(Index ancestor, std::string_view name) const;

    // The element's own text (character data, CDATA included), trimmed.
    std::string_view text(Index i) const;

private:
    friend class HeaderTree;  // builds trees straight from header sets
    ElementTree() = default;
    std::vector<Element> elements_;
};

// "r1:PackageName" -> "PackageName"
std::string_view local_name(std::string_view qualified_name);

// The trimmed text of the first child named `name`; absent when there is no such child or its
// text is empty. Later children of the same name are never looked at.
std::optional<std::string> child_text(const ElementTree& tree, ElementTree::Index node, std::string_view name);

// Decimal numbers as RegXML writes integers: an optional '+', then digits only. A sign '-',
// any other character or overflow makes the value absent.
std::optional<std::uint64_t> parse_u64(std::string_view text);
std::optional<std::uint32_t> parse_u32(std::string_view text);

std::optional<std::uint32_t> parse_u32_field(const ElementTree& tree, ElementTree::Index node, std::string_view name);
std::optional<std::uint64_t> parse_u64_field(const ElementTree& tree, ElementTree::Index node, std::string_view name);

// "25/1" -> 25.0, "30000/1001" -> 29.97…, "50" -> 50.0; absent when a part is not a number or
// the denominator is zero.
std::optional<double> parse_rational(std::string_view text);

// Leading and trailing Unicode white space removed.
std::string_view trim(std::string_view text);

}  // namespace vesk
