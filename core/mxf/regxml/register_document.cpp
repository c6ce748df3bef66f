/*
 * Parses a register's text, checks its root and finds the element that holds the entries, then
 * turns single entries into structs of views. load_register comes first, and the indices and views
 * handed out later are meaningful only with the tree it returned. No text is copied here, so that
 * tree must outlive each RegisterEntry read from it.
 */
#include "core/mxf/regxml/register_document.h"
#include "core/result.h"

#include <fmt/format.h>

namespace vesk::regxml {

RegisterEntry read_entry(const ElementTree& tree, ElementTree::Index entry) {
    // When a child is repeated, the later one overwrites the earlier, so the last in document
    // order wins.
    RegisterEntry e;
    // One pass over the children instead of a name search per field: the registers hold
    // thousands of entries and this runs on every start of the program.
    for (ElementTree::Index i = tree[entry].first_child; i != ElementTree::none; i = tree[i].next_sibling) {
        const ElementTree::Element& c = tree[i];
        std::string_view n = c.name;
        // The first letter picks the few names worth comparing in full; an empty name maps to NUL
        // and falls to the default. A new field needs its comparison under the case of its own
        // first letter.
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
                // Facets and Contents keep the element's index instead of its value, so that the
                // caller can walk their children.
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

// The result is empty both when the child is missing and when it has no value, so a caller cannot
// tell the two apart.
std::string_view child_value(const ElementTree& tree, ElementTree::Index node, std::string_view name) {
    const ElementTree::Index c = tree.child(node, name);
    return c == ElementTree::none ? std::string_view() : tree[c].value;
}

Result<RegisterDocument> load_register(std::string_view text, std::string_view root_name,
                                                           std::string_view what) {
    auto parsed = ElementTree::read(text);
    if (!parsed) return fail(std::move(parsed).error().with_context(fmt::format("{} register: ", what)));
    RegisterDocument doc{std::move(*parsed)};
    const ElementTree& tree = doc.tree;
    const ElementTree::Element& root = tree[tree.root()];
    // Only the local name is compared, so a prefixed root passes too, while the message shows the
    // name as written.
    if (root.name != root_name)
        return fail(Error::mxf_native(fmt::format("{} register: root element is <{}>, expected <{}>", what, root.qname, root_name)));
    // The first child named exactly "Entries", else the last one of that local name.
    for (ElementTree::Index c = root.first_child; c != ElementTree::none; c = tree[c].next_sibling)
        if (tree[c].qname == "Entries") {
            doc.entries = c;
            break;
        }
    // Reached only when no child is written without a prefix. There is no break, so with a:Entries
    // followed by b:Entries the second one is taken.
    if (doc.entries == ElementTree::none)
        for (ElementTree::Index c = root.first_child; c != ElementTree::none; c = tree[c].next_sibling)
            if (tree[c].name == "Entries") doc.entries = c;
    if (doc.entries == ElementTree::none) return fail(Error::mxf_native(fmt::format("{} register: no Entries element", what)));
    return doc;
}

}  // namespace vesk::regxml
