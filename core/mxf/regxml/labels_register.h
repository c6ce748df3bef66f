#pragma once
// The Labels register: universal label → Symbol, for the labels of its LEAF entries.
#include <string>
#include <unordered_map>

#include "core/mxf/regxml/klv.h"
#include "core/mxf/regxml/regxml_writer.h"

namespace vesk::regxml {

class LabelsRegister {
public:
    // The Symbol of a label, version byte ignored; null when not registered.
    const std::string* find(const Ul& label) const {
        auto it = symbols_.find(label_key(label));
        return it == symbols_.end() ? nullptr : &it->second;
    }
    std::size_t size() const { return symbols_.size(); }

private:
    friend std::expected<std::shared_ptr<const LabelsRegister>, std::string> build_labels(std::string_view);
    std::unordered_map<Ul, std::string, UlHash> symbols_;
};

}  // namespace vesk::regxml
