/*
 * Tabulates the sets of one header in a single pass, so that later lookups by InstanceUID or set
 * number need no search through the header.
 */
#include "core/mxf/regxml/set_index.h"

#include <cstring>

namespace vesk::regxml {

SetIndex::SetIndex(const HeaderMetadata& header, const Dictionary& dictionary)
    : header_(header), dictionary_(dictionary), primer_elements_(header.primer_labels.size(), kUnresolved) {
    group_.reserve(header.sets.size());
    by_uid_.reserve(header.sets.size());
    for (std::size_t i = 0; i < header.sets.size(); ++i) {
        // Pushed for each set, even when the key names no group, so that positions here match
        // those in header.sets.
        group_.push_back(dictionary.group_index(header.sets[i].key));
        if (header.sets[i].instance_uid) by_uid_.try_emplace(*header.sets[i].instance_uid, static_cast<int>(i));
    }
}

int SetIndex::find(const std::uint8_t* uid16) const {
    Ul uid;
    std::memcpy(uid.data(), uid16, 16);
    return by_uid_.find(uid);
}

int SetIndex::static_element(int group, std::uint16_t tag) const {
    // Dynamic tags mean something only through the primer.
    if (tag >= 0x8000) return -1;
    return dictionary_.element_for_tag(group, tag);
}

}  // namespace vesk::regxml
