#include "core/mxf/regxml/register_document.h"

#include <cstring>
#include <fmt/format.h>

namespace vesk::regxml {

std::string_view local_name(const char* name) {
    std::string_view n(name);
    auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

RegisterEntry read_entry(pugi::xml_node entry) {
    RegisterEntry e;
    // One pass over the children instead of a name search per field: the registers hold
    // thousands of entries and this runs on every start of the program.
    for (pugi::xml_node c = entry.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        std::string_view n = local_name(c.name());
        switch (n.empty() ? '\0' : n[0]) {
            case 'N':
                if (n == "NamespaceName") e.namespace_name = c.child_value();
                break;
            case 'S':
                if (n == "Symbol") e.symbol = c.child_value();
                break;
            case 'U':
                if (n == "UL") e.ul = c.child_value();
                break;
            case 'K':
                if (n == "Kind") e.kind = c.child_value();
                break;
            case 'T':
                if (n == "Type") e.type = c.child_value();
                else if (n == "TypeKind") e.type_kind = c.child_value();
                else if (n == "TypeSize") e.type_size = c.child_value();
                else if (n == "TypeQualifiers") e.type_qualifiers = c.child_value();
                break;
            case 'B':
                if (n == "BaseType") e.base_type = c.child_value();
                break;
            case 'P':
                if (n == "Parent") e.parent = c.child_value();
                break;
            case 'F':
                if (n == "Facets") e.facets = c;
                break;
            case 'C':
                if (n == "Contents") e.contents = c;
                break;
            default: break;
        }
    }
    return e;
}

std::expected<pugi::xml_node, std::string> load_register(pugi::xml_document& doc, std::string_view text,
                                                          std::string_view root_name, std::string_view what) {
    pugi::xml_parse_result r =
        doc.load_buffer(text.data(), text.size(), pugi::parse_minimal | pugi::parse_escapes, pugi::encoding_utf8);
    if (!r) return std::unexpected(fmt::format("{} register: {} at byte {}", what, r.description(), r.offset));
    pugi::xml_node root = doc.document_element();
    if (local_name(root.name()) != root_name)
        return std::unexpected(
            fmt::format("{} register: root element is <{}>, expected <{}>", what, root.name(), root_name));
    pugi::xml_node entries = root.first_element_by_path("Entries");
    if (!entries) {
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
            if (local_name(c.name()) == "Entries") entries = c;
    }
    if (!entries) return std::unexpected(fmt::format("{} register: no Entries element", what));
    return entries;
}

}  // namespace vesk::regxml
