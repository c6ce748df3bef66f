#pragma once
// A register document's elements in document order, each with its name and its value (the
// XML library's child value: the first run of character data that is not white space only),
// as the dictionary builder reads them. The registers are megabytes of plain XML read at
// every start of the program; reading that plain form directly costs a fraction of building
// the XML library's node tree. Any document outside the plain form is read by the library and
// flattened into the same shape.
#include <pugixml.hpp>

#include <cstdint>
#include <deque>
#include <expected>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::regxml {

class RegisterTree {
public:
    using Index = std::uint32_t;
    static constexpr Index none = std::numeric_limits<Index>::max();

    struct Node {
        std::string_view qname;  // as written, prefix included
        std::string_view name;   // local part
        std::string_view value;
        Index first_child = none;
        Index next_sibling = none;
    };

    // Reads `text` (never modified; it must outlive the tree) when it is of the plain form:
    // comments, elements with double-quoted attributes, character data with the predefined
    // and decimal character references. Absent otherwise.
    static std::optional<RegisterTree> read_plain(std::string_view text);

    // Parses `text` with the XML library (the same options as always: minimal, with
    // references decoded). The error is the library's description and byte offset.
    static std::expected<RegisterTree, std::string> read_with_library(std::string_view text);

    RegisterTree() = default;  // empty; a tree that was read always has its root element

    // The root element.
    Index root() const { return 0; }
    const Node& operator[](Index i) const { return nodes_[i]; }

private:
    friend class PlainRegisterReader;
    std::vector<Node> nodes_;
    std::deque<std::string> decoded_;            // values that held references, decoded
    std::shared_ptr<pugi::xml_document> library_;  // the library's storage, when it read the text
};

}  // namespace vesk::regxml
