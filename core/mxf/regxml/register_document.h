#pragma once
// Reading one SMPTE register document: parsing its XML text and walking its entries.
#include "core/result.h"
#include <string>
#include <string_view>

#include "core/mxf/regxml/element_tree.h"

namespace vesk::regxml {

// The children of one register Entry that the dictionary uses; absent ones are empty. The
// views point into the RegisterDocument the entry was read from.
struct RegisterEntry {
    std::string_view namespace_name;
    std::string_view symbol;
    std::string_view ul;
    std::string_view kind;
    std::string_view type;
    std::string_view type_kind;
    std::string_view type_size;
    std::string_view base_type;
    std::string_view type_qualifiers;
    std::string_view parent;
    ElementTree::Index facets = ElementTree::none;
    ElementTree::Index contents = ElementTree::none;

    bool is_leaf() const { return kind.starts_with('L'); }  // LEAF, as opposed to NODE
};

RegisterEntry read_entry(const ElementTree& tree, ElementTree::Index entry);

// A parsed register and its Entries element.
struct RegisterDocument {
    ElementTree tree;
    ElementTree::Index entries = ElementTree::none;
};

// Parses `text` (never modified; it must outlive the document) and checks the root element's
// local name. `what` names the register in the error message.
Result<RegisterDocument> load_register(std::string_view text, std::string_view root_name,
                                                           std::string_view what);

// The value of the first child of `node` with that local name, or empty.
std::string_view child_value(const ElementTree& tree, ElementTree::Index node, std::string_view name);

// Calls f(child) for every child of `node` with that local name, in order.
template <typename F>
void for_each_child(const ElementTree& tree, ElementTree::Index node, std::string_view name, F&& f) {
    for (ElementTree::Index c = tree[node].first_child; c != ElementTree::none; c = tree[c].next_sibling)
        if (tree[c].name == name) f(c);
}

}  // namespace vesk::regxml
