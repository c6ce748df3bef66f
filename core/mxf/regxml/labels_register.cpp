/*
 * Builds the lookup from universal label to Symbol out of a Labels register's text, then answers
 * queries for labels written as URNs. Both the build and the query turn a URN into a Ul with
 * parse_ul_urn and into a map key with label_key, so the two sides must keep using the same pair.
 */
#include "core/mxf/regxml/labels_register.h"
#include "core/result.h"

#include "core/mxf/regxml/register_document.h"

namespace vesk::regxml {

Result<std::shared_ptr<const LabelsRegister>> build_labels(std::string_view labels_xml) {
    auto doc = load_register(labels_xml, "LabelsRegister", "Labels");
    if (!doc) return fail(std::move(doc).error());
    auto labels = std::make_shared<LabelsRegister>();
    for_each_child(doc->tree, doc->entries, "Entry", [&](ElementTree::Index node) {
        RegisterEntry e = read_entry(doc->tree, node);
        if (!e.is_leaf() || e.symbol.empty()) return;
        // The Symbol is copied into the map because the views in e end with doc. When two entries
        // give the same key the first one stays, and an entry whose UL does not parse is passed
        // over without failing the build.
        if (auto ul = parse_ul_urn(e.ul)) labels->symbols_.try_emplace(label_key(*ul), e.symbol);
    });
    if (labels->symbols_.empty()) return fail(Error::mxf_native("Labels register: no entries"));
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
