#pragma once
// The element tree of a file's header metadata, put together straight from the parsed header
// sets: the same tree the RegXML document's text would give when read back, without the text.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/mxf/regxml/regxml_document.h"
#include "core/mxf/regxml_fields.h"

namespace vesk {

class HeaderTree final : public regxml::ElementSink {
public:
    HeaderTree() = default;
    HeaderTree(const HeaderTree&) = delete;
    HeaderTree& operator=(const HeaderTree&) = delete;

    // Room for about this many elements and bytes of text, so that the walk does not grow
    // the storage step by step.
    void reserve(std::size_t elements, std::size_t text_bytes);

    // Empty again for the next walk, its storage kept (unless an unusually large header grew it).
    void clear();

    // The string the walk writes the element texts into.
    std::string& texts() { return texts_; }

    // Whether a text is not UTF-8 (the document's text would then fail to read as such).
    bool needs_text() const { return needs_text_; }

    // The tree, once the walk is over; it views this object, which must outlive it and not
    // change any more.
    const ElementTree& finish();

    void open(std::string_view name) override;
    void close() override;
    void leaf(std::string_view name, std::size_t offset, std::size_t length) override;
    std::size_t mark() const override { return tree_.elements_.size(); }
    void drop(std::size_t mark) override;

private:
    using Index = ElementTree::Index;
    struct Open {
        Index index;
        Index last_child;
    };

    Index add(std::string_view name);

    ElementTree tree_;
    std::vector<Open> open_;
    std::vector<std::pair<std::size_t, std::size_t>> spans_;  // each element's text in texts_
    std::string texts_;
    bool needs_text_ = false;
};

}  // namespace vesk
