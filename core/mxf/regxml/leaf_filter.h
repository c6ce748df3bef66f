#pragma once
// The text elements (leaves) of a header's document that a reader of its elements looks at.
// Formatting every property of every set is most of the cost of handing the elements over,
// and a reader of a few fields needs few of them: the walk passes over the others without
// writing their text. Elements with children are always handed over, so every ancestor,
// descendant and sibling relation among the leaves kept stays as the document has it.
#include <bitset>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/mxf/regxml/dictionary.h"

namespace vesk::regxml {

class LeafFilter {
public:
    // Keeps the leaves whose local name is one of `names` or ends with one of `suffixes`.
    LeafFilter(const Dictionary& dictionary, std::span<const std::string_view> names,
               std::span<const std::string_view> suffixes);

    // Whether the leaf of a property of this element (a Dictionary element index) is kept.
    bool keeps_element(int element) const { return elements_[static_cast<std::size_t>(element)] != 0; }
    // Whether a leaf of this local name (a record member, an array item) is kept.
    bool keeps_name(std::string_view name) const;
    // The dictionary whose element indexes keeps_element takes.
    const Dictionary& dictionary() const { return dictionary_; }

private:
    const Dictionary& dictionary_;
    std::vector<std::string> names_;
    std::vector<std::string> suffixes_;
    // The lengths of `names_` (those below kShortName): most names asked about are record
    // members and array items of other lengths, answered without comparing any text.
    static constexpr std::size_t kShortName = 128;
    std::bitset<kShortName> name_lengths_;
    std::vector<char> elements_;
};

}  // namespace vesk::regxml
