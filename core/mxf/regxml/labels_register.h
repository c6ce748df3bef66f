#pragma once
// The Labels register: universal label → Symbol, for the labels of its LEAF entries.
#include "core/result.h"
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/mxf/regxml/klv.h"

namespace vesk::regxml {

class LabelsRegister;

// Builds the register from its document; the error is the importer's message.
Result<std::shared_ptr<const LabelsRegister>> build_labels(std::string_view labels_xml);

class LabelsRegister {
public:
    // The Symbol of a label, version byte ignored; null when not registered.
    const std::string* find(const Ul& label) const {
        auto it = symbols_.find(label_key(label));
        return it == symbols_.end() ? nullptr : &it->second;
    }
    std::size_t size() const { return symbols_.size(); }

private:
    friend Result<std::shared_ptr<const LabelsRegister>> build_labels(std::string_view);
    friend class DictionaryTable;
    std::unordered_map<Ul, std::string, UlHash> symbols_;
};

// The Symbol of a universal label given as "urn:smpte:ul:xxxxxxxx.xxxxxxxx.xxxxxxxx.xxxxxxxx";
// absent when the text is not such a label or the label is not registered (NODE entries are
// not in the register).
std::optional<std::string> label_symbol(const LabelsRegister& labels, std::string_view urn);

}  // namespace vesk::regxml
