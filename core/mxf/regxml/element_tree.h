#pragma once
// An XML document's elements flattened once into document order: the one XML reader of the
// program, used for the SMPTE registers the dictionary is built from and for the RegXML of
// every file. Searches are loops over index ranges instead of walks through an XML library's
// nodes: the descendants of an element are exactly the elements that follow it up to its `end`.
//
// Elements are named by their local name (the part after the last ':'; every writer picks its
// own prefixes), compared exactly and case-sensitively.
#include <cstdint>
#include <forward_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace pugi {
class xml_document;
}

namespace vesk {

class ElementTree {
public:
    using Index = std::uint32_t;
    static constexpr Index none = std::numeric_limits<Index>::max();

    struct Element {
        std::string_view qname;  // as written, prefix included
        std::string_view name;   // local name
        Index parent = none;
        Index first_child = none;
        Index next_sibling = none;
        Index end = 0;  // one past the last descendant
        // The element's own character data as the XML library gives it: the first run that is
        // not white space only, references decoded and line ends normalised, untrimmed.
        std::string_view value;
        // The element carries escape="true" (any prefix): "$#xH;" in its value stands for the
        // character U+H that XML cannot hold (unescape_xml_text gives the text it stands for).
        bool escaped = false;
    };

    // Reads `xml`, which must outlive the tree: directly when it is of the plain form, else
    // with the XML library. The error is the library's description and byte offset
    // ("Start-end tags mismatch at offset 120") as an MxfNative error.
    static Result<ElementTree> read(std::string_view xml);

    // The plain form, which the RegXML writer and the register files are written in, read
    // without the XML library: an optional XML declaration, comments, elements (empty ones
    // too) with double-quoted attributes, character data with the predefined and numeric
    // character references. Absent for anything else (CDATA, processing instructions, a
    // document type, other references, anything malformed). Building the library's node tree
    // and then flattening it costs several times more; every document this accepts, the
    // library reads to the same tree.
    static std::optional<ElementTree> read_plain(std::string_view xml);
    static Result<ElementTree> read_with_library(std::string_view xml);

    // A tree that was read always has its root element.
    Index root() const { return 0; }
    Index size() const { return static_cast<Index>(elements_.size()); }
    const Element& operator[](Index i) const { return elements_[i]; }

    // The first child of `parent` with that local name, or none.
    Index child(Index parent, std::string_view name) const;
    // The first descendant of `ancestor` (document order) with that local name, or none.
    Index descendant(Index ancestor, std::string_view name) const;

    // The element's value without Unicode white space at either end.
    std::string_view text(Index i) const;

private:
    friend class PlainXmlReader;
    friend class HeaderTree;  // builds trees straight from header sets
    ElementTree() = default;

    std::vector<Element> elements_;
    std::forward_list<std::string> decoded_;       // values that held references or carriage returns
    std::shared_ptr<pugi::xml_document> library_;  // the library's storage, when it read the text
};

// "r1:PackageName" -> "PackageName"
std::string_view local_name(std::string_view qualified_name);

}  // namespace vesk
