#include "core/mxf/regxml/element_tree.h"

#include <pugixml.hpp>

#include <fmt/format.h>

#include "core/utf8.h"

namespace vesk {

namespace {

// The library's options for every document: character references decoded, CDATA kept as
// character data, line ends normalised; comments, processing instructions and white-space-only
// runs dropped.
constexpr unsigned kLibraryOptions = pugi::parse_default;

}  // namespace

std::string_view local_name(std::string_view name) {
    const auto colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

Result<ElementTree> ElementTree::read(std::string_view xml) {
    if (auto plain = read_plain(xml)) return std::move(*plain);
    return read_with_library(xml);
}

Result<ElementTree> ElementTree::read_with_library(std::string_view xml) {
    auto document = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result parsed = document->load_buffer(xml.data(), xml.size(), kLibraryOptions, pugi::encoding_utf8);
    if (!parsed) return fail(Error::mxf_native(fmt::format("{} at offset {}", parsed.description(), parsed.offset)));
    const pugi::xml_node root = document->document_element();
    if (!root) return fail(Error::mxf_native(fmt::format("No document element found at offset {}", xml.size())));

    ElementTree tree;
    // Preorder walk without recursion; `open` holds the ancestors of the element being added,
    // and `last_child` the most recent child of each so siblings can be linked.
    std::vector<Index> open, last_child;
    pugi::xml_node node = root;
    while (node) {
        const auto index = static_cast<Index>(tree.elements_.size());
        Element element;
        element.qname = node.name();
        element.name = local_name(element.qname);
        element.value = node.child_value();
        for (const pugi::xml_attribute attribute : node.attributes())
            if (local_name(attribute.name()) == "escape" && std::string_view(attribute.value()) == "true")
                element.escaped = true;
        if (!open.empty()) {
            element.parent = open.back();
            Index& previous = last_child.back();
            if (previous == none)
                tree.elements_[open.back()].first_child = index;
            else
                tree.elements_[previous].next_sibling = index;
            previous = index;
        }
        tree.elements_.push_back(element);

        // Descend into the first element child, else move on to the next element sibling of
        // this node or of the nearest ancestor that has one, closing subtrees on the way.
        pugi::xml_node next = node.first_child();
        while (next && next.type() != pugi::node_element) next = next.next_sibling();
        if (next) {
            open.push_back(index);
            last_child.push_back(none);
            node = next;
            continue;
        }
        tree.elements_.back().end = index + 1;
        for (;;) {
            if (node == root) {
                node = {};
                break;
            }
            pugi::xml_node sibling = node.next_sibling();
            while (sibling && sibling.type() != pugi::node_element) sibling = sibling.next_sibling();
            if (sibling) {
                node = sibling;
                break;
            }
            node = node.parent();
            tree.elements_[open.back()].end = static_cast<Index>(tree.elements_.size());
            open.pop_back();
            last_child.pop_back();
        }
    }
    tree.library_ = std::move(document);
    return tree;
}

ElementTree::Index ElementTree::child(Index parent, std::string_view name) const {
    for (Index c = elements_[parent].first_child; c != none; c = elements_[c].next_sibling)
        if (elements_[c].name == name) return c;
    return none;
}

ElementTree::Index ElementTree::descendant(Index ancestor, std::string_view name) const {
    for (Index i = ancestor + 1; i < elements_[ancestor].end; ++i)
        if (elements_[i].name == name) return i;
    return none;
}

std::string_view ElementTree::text(Index i) const { return trim_unicode_white_space(elements_[i].value); }

}  // namespace vesk
