#pragma once
// The sets of one header metadata as the writer looks them up: by InstanceUID, with the
// dictionary group each one belongs to, and each local tag as the element it stands for.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/mxf/regxml/dictionary.h"
#include "core/mxf/regxml/header_metadata.h"

namespace vesk::regxml {

class SetIndex {
public:
    SetIndex(const HeaderMetadata& header, const Dictionary& dictionary);

    std::size_t size() const { return group_.size(); }
    // The set whose InstanceUID is these 16 bytes, or -1.
    int find(const std::uint8_t* uid16) const;
    // The dictionary group of a set, or -1 when its key names none (dark metadata).
    int group(std::size_t set) const { return group_[set]; }
    // The element a local tag stands for in a set of this group, or -1 (dark metadata).
    // Primer labels are resolved on first use and remembered.
    int element_for(int group, std::uint16_t tag) {
        const int at = header_.primer.find(tag);
        if (at < 0) return static_element(group, tag);
        int& element = primer_elements_[static_cast<std::size_t>(at)];
        if (element == kUnresolved) element = dictionary_.element_index(header_.primer_labels[static_cast<std::size_t>(at)]);
        return element;
    }

private:
    static constexpr int kUnresolved = -2;

    const HeaderMetadata& header_;
    const Dictionary& dictionary_;
    std::vector<int> group_;
    UlIndex by_uid_;
    std::vector<int> primer_elements_;  // element of each primer label, or kUnresolved

    // A tag the primer does not list: static tags through the group's definition.
    int static_element(int group, std::uint16_t tag) const;
};

}  // namespace vesk::regxml
