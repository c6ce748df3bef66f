/*
 * Reads and edits the chain document as text in, text out; saving it is left to the caller. Adding
 * and removing both load the XML into a pugixml tree, change single hashlist nodes and print the
 * tree again, which is how entries with unfamiliar content survive an edit.
 */
#include "core/offload/mhl_chain.h"

#include <sstream>

#include "core/offload/mhl_xml.h"

namespace vesk::offload {

namespace {

std::vector<MhlChainEntry> entries_of(const pugi::xml_node& root) {
    std::vector<MhlChainEntry> entries;
    for (pugi::xml_node node : root.children()) {
        // Comments and other elements are passed over. A hashlist without a sequencenr attribute
        // is still returned, with number 0.
        if (node.type() != pugi::node_element || local_name(node) != "hashlist") continue;
        MhlChainEntry entry;
        entry.sequence_number = node.attribute("sequencenr").as_ullong();
        entry.path = child_named(node, "path").text().as_string();
        entry.c4 = child_named(node, "c4").text().as_string();
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string text_of(const pugi::xml_document& document) {
    std::ostringstream out;
    document.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

// The chain's document, a new one for empty text.
Result<pugi::xml_node> load_chain(pugi::xml_document& document, std::string_view xml,
                                  const std::filesystem::path& shown) {
    if (xml.empty()) {
        auto declaration = document.append_child(pugi::node_declaration);
        declaration.append_attribute("version") = "1.0";
        declaration.append_attribute("encoding") = "UTF-8";
        auto root = document.append_child("ascmhldirectory");
        root.append_attribute("xmlns") = std::string(mhl_chain_namespace).c_str();
        return root;
    }
    VESK_TRY_VOID(load_xml(document, xml, shown));
    // The node is only a handle into the document, so the caller's document has to outlive it.
    return document.document_element();
}

}  // namespace

std::string empty_chain_xml() {
    // Empty text takes the branch that builds a new document, which has no failing step, so the
    // result can be dropped.
    pugi::xml_document document;
    (void)load_chain(document, {}, {});
    return text_of(document);
}

Result<std::vector<MhlChainEntry>> parse_chain(std::string_view xml, const std::filesystem::path& shown) {
    pugi::xml_document document;
    VESK_TRY_VOID(load_xml(document, xml, shown));
    return entries_of(document.document_element());
}

Result<std::string> chain_with(std::string_view xml, const MhlChainEntry& entry, const std::filesystem::path& shown) {
    pugi::xml_document document;
    pugi::xml_node root = VESK_TRY(load_chain(document, xml, shown));
    auto node = root.append_child("hashlist");
    node.append_attribute("sequencenr") = entry.sequence_number;
    node.append_child("path").text().set(entry.path.c_str());
    node.append_child("c4").text().set(entry.c4.c_str());
    return text_of(document);
}

Result<std::string> chain_without(std::string_view xml, const MhlChainEntry& entry,
                                  const std::filesystem::path& shown) {
    pugi::xml_document document;
    pugi::xml_node root = VESK_TRY(load_chain(document, xml, shown));
    for (pugi::xml_node node = root.first_child(); node;) {
        // The next sibling is fetched before a removal, because a removed node can no longer lead
        // to it.
        pugi::xml_node next = node.next_sibling();
        // Number and path must both match, so another entry that shares just the number stays. The
        // C4 id is not compared, and no match leaves the entries unchanged.
        if (node.type() == pugi::node_element && local_name(node) == "hashlist" &&
            node.attribute("sequencenr").as_ullong() == entry.sequence_number &&
            std::string_view(child_named(node, "path").text().as_string()) == entry.path)
            root.remove_child(node);
        node = next;
    }
    return text_of(document);
}

}  // namespace vesk::offload
