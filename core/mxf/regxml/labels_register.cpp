#include "core/mxf/regxml/labels_register.h"

#include "core/mxf/regxml/register_document.h"

namespace vesk::regxml {

std::expected<std::shared_ptr<const LabelsRegister>, std::string> build_labels(std::string_view labels_xml) {
    pugi::xml_document doc;
    auto entries = load_register(doc, labels_xml, "LabelsRegister", "Labels");
    if (!entries) return std::unexpected(entries.error());
    auto labels = std::make_shared<LabelsRegister>();
    for (pugi::xml_node node = entries->first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element || local_name(node.name()) != "Entry") continue;
        RegisterEntry e = read_entry(node);
        if (!e.is_leaf() || e.symbol[0] == '\0') continue;
        if (auto ul = parse_ul_urn(e.ul)) labels->symbols_.try_emplace(label_key(*ul), e.symbol);
    }
    if (labels->symbols_.empty()) return std::unexpected("Labels register: no entries");
    return std::shared_ptr<const LabelsRegister>(std::move(labels));
}

std::optional<std::string> label_symbol(const LabelsRegister& labels, std::string_view urn) {
    auto ul = parse_ul_urn(urn);
    if (!ul) return std::nullopt;
    const std::string* symbol = labels.find(*ul);
    if (!symbol) return std::nullopt;
    return *symbol;
}

}  // namespace vesk::regxml
