#pragma once
// Reading one SMPTE register document: parsing its XML text and walking its entries.
#include <pugixml.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace vesk::regxml {

// The children of one register Entry that the dictionary uses; absent ones are "".
struct RegisterEntry {
    const char* namespace_name = "";
    const char* symbol = "";
    const char* ul = "";
    const char* kind = "";
    const char* type = "";
    const char* type_kind = "";
    const char* type_size = "";
    const char* base_type = "";
    const char* type_qualifiers = "";
    const char* parent = "";
    pugi::xml_node facets;
    pugi::xml_node contents;

    bool is_leaf() const { return kind[0] == 'L'; }  // LEAF, as opposed to NODE
};

RegisterEntry read_entry(pugi::xml_node entry);

// Parses `text` (never modified) and checks the root element's local name. `what` names the
// register in the error message.
std::expected<pugi::xml_node, std::string> load_register(pugi::xml_document& doc, std::string_view text,
                                                          std::string_view root_name, std::string_view what);

// The local part of an element name ("r:Entry" → "Entry").
std::string_view local_name(const char* name);

}  // namespace vesk::regxml
