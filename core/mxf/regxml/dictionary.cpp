/*
 * Answers questions about a finished dictionary in plain indices into its tables, with -1 for
 * nothing found. Label lookups reduce the label with the same key function the builder used to
 * fill the index. The walks climb from a group to its parent, or from a rename to its base, until
 * they find an answer, reach -1 or use up their depth bound.
 */
#include "core/mxf/regxml/dictionary.h"

namespace vesk::regxml {

namespace {
// The registers' inheritance chains are a handful of levels deep; the bound only guards
// against a damaged register with a Parent cycle.
constexpr int kMaxGroupChain = 32;
constexpr int kMaxRenameChain = 16;
}  // namespace

int Dictionary::element_index(const Ul& label) const { return element_by_label_.find(label_key(label)); }

int Dictionary::type_index(const Ul& label) const { return type_by_label_.find(label_key(label)); }

int Dictionary::group_index(const Ul& key) const { return group_by_key_.find(group_key(key)); }

int Dictionary::element_for_tag(int group, std::uint16_t tag) const {
    for (int depth = 0; group >= 0 && depth < kMaxGroupChain; ++depth) {
        // A group's own tags are tried before its parent's, so the nearest definition of a tag
        // wins.
        for (const auto& [t, element] : groups_[static_cast<std::size_t>(group)].static_tags)
            if (t == tag) return element;
        group = groups_[static_cast<std::size_t>(group)].parent;
    }
    return -1;
}

bool Dictionary::derives_from(int group, int ancestor) const {
    for (int depth = 0; group >= 0 && depth < kMaxGroupChain; ++depth) {
        if (group == ancestor) return true;
        group = groups_[static_cast<std::size_t>(group)].parent;
    }
    return false;
}

int Dictionary::unique_id_element(int group) const {
    for (int depth = 0; group >= 0 && depth < kMaxGroupChain; ++depth) {
        const GroupDef& g = groups_[static_cast<std::size_t>(group)];
        if (g.unique_id >= 0) return g.unique_id;
        group = g.parent;
    }
    return -1;
}

int Dictionary::resolve_type(int type) const {
    for (int depth = 0; type >= 0 && depth < kMaxRenameChain; ++depth) {
        const TypeDef& t = types_[static_cast<std::size_t>(type)];
        // A rename with a special form of its own ends the walk, or that form would be lost: one
        // marked Uuid resolves to itself, not to its base.
        if (t.kind != TypeKind::Rename || t.special != SpecialType::None) return type;
        type = t.base;
    }
    return -1;
}

std::optional<std::size_t> Dictionary::fixed_size(int type) const {
    if (type < 0 || static_cast<std::size_t>(type) >= fixed_sizes_.size()) return std::nullopt;
    return fixed_sizes_[static_cast<std::size_t>(type)];
}

}  // namespace vesk::regxml
