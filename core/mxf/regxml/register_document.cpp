#include "core/mxf/regxml/register_document.h"

#include <fmt/format.h>

namespace vesk::regxml {

std::string_view local_name(std::string_view n) {
    auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

RegisterEntry read_entry(const RegisterTree& tree, RegisterTree::Index entry) {
    RegisterEntry e;
    // One pass over the children instead of a name search per field: the registers hold
    // thousands of entries and this runs on every start of the program.
    for (RegisterTree::Index i = tree[entry].first_child; i != RegisterTree::none; i = tree[i].next_sibling) {
        const RegisterTree::Node& c = tree[i];
        std::string_view n = c.name;
        switch (n.empty() ? '\0' : n[0]) {
            case 'N':
                if (n == "NamespaceName") e.namespace_name = c.value;
                break;
            case 'S':
                if (n == "Symbol") e.symbol = c.value;
                break;
            case 'U':
                if (n == "UL") e.ul = c.value;
                break;
            case 'K':
                if (n == "Kind") e.kind = c.value;
                break;
            case 'T':
                if (n == "Type") e.type = c.value;
                else if (n == "TypeKind") e.type_kind = c.value;
                else if (n == "TypeSize") e.type_size = c.value;
                else if (n == "TypeQualifiers") e.type_qualifiers = c.value;
                break;
            case 'B':
                if (n == "BaseType") e.base_type = c.value;
                break;
            case 'P':
                if (n == "Parent") e.parent = c.value;
                break;
            case 'F':
                if (n == "Facets") e.facets = i;
                break;
            case 'C':
                if (n == "Contents") e.contents = i;
                break;
            default: break;
        }
    }
    return e;
}

std::string_view child_value(const RegisterTree& tree, RegisterTree::Index node, std::string_view name) {
    for (RegisterTree::Index c = tree[node].first_child; c != RegisterTree::none; c = tree[c].next_sibling)
        if (tree[c].name == name) return tree[c].value;
    return {};
}

std::expected<RegisterDocument, std::string> load_register(std::string_view text, std::string_view root_name,
                                                           std::string_view what) {
    RegisterDocument doc;
    if (auto plain = RegisterTree::read_plain(text)) {
        doc.tree = std::move(*plain);
    } else {
        auto parsed = RegisterTree::read_with_library(text);
        if (!parsed) return std::unexpected(fmt::format("{} register: {}", what, parsed.error()));
        doc.tree = std::move(*parsed);
    }
    const RegisterTree& tree = doc.tree;
    const RegisterTree::Node& root = tree[tree.root()];
    if (root.name != root_name)
        return std::unexpected(
            fmt::format("{} register: root element is <{}>, expected <{}>", what, root.qname, root_name));
    // The first child named exactly "Entries", else the last one of that local name.
    for (RegisterTree::Index c = root.first_child; c != RegisterTree::none; c = tree[c].next_sibling)
        if (tree[c].qname == "Entries") {
            doc.entries = c;
            break;
        }
    if (doc.entries == RegisterTree::none)
        for (RegisterTree::Index c = root.first_child; c != RegisterTree::none; c = tree[c].next_sibling)
            if (tree[c].name == "Entries") doc.entries = c;
    if (doc.entries == RegisterTree::none) return std::unexpected(fmt::format("{} register: no Entries element", what));
    return doc;
}

}  // namespace vesk::regxml
