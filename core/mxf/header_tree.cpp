/*
 * Builds an element tree in document order from open, close and leaf calls, linking each element
 * to its parent and previous sibling as it arrives. A stack of open elements remembers each one's
 * last child, so appending needs no search. Texts stay offsets during the walk, because the string
 * may move as it grows, and finish() turns them into views.
 */
#include "core/mxf/header_tree.h"

#include "core/utf8.h"

namespace vesk {

void HeaderTree::reserve(std::size_t elements, std::size_t text_bytes) {
    tree_.elements_.reserve(elements);
    spans_.reserve(elements);
    texts_.reserve(text_bytes);
}

void HeaderTree::clear() {
    // Storage grown for an unusually large header is let go rather than kept for the next.
    constexpr std::size_t kKeptElements = 1 << 14, kKeptText = 1 << 20;
    if (tree_.elements_.capacity() > kKeptElements) {
        // clear() alone would keep the capacity; swapping with an empty vector gives it up.
        decltype(tree_.elements_)().swap(tree_.elements_);
        decltype(spans_)().swap(spans_);
    }
    if (texts_.capacity() > kKeptText) std::string().swap(texts_);
    tree_.elements_.clear();
    open_.clear();
    spans_.clear();
    texts_.clear();
    needs_text_ = false;
}

HeaderTree::Index HeaderTree::add(std::string_view name) {
    auto& elements = tree_.elements_;
    const auto index = static_cast<Index>(elements.size());
    ElementTree::Element element;
    element.qname = element.name = name;  // register symbols, never prefixed
    if (!open_.empty()) {
        Open& parent = open_.back();
        element.parent = parent.index;
        if (parent.last_child == ElementTree::none)
            elements[parent.index].first_child = index;
        else
            elements[parent.last_child].next_sibling = index;
        parent.last_child = index;
    }
    elements.push_back(element);
    // Keeps spans_ index for index with the elements; an element without text has an empty span.
    spans_.emplace_back(0, 0);
    return index;
}

void HeaderTree::open(std::string_view name) { open_.push_back({add(name), ElementTree::none}); }

void HeaderTree::close() {
    // One past the last descendant: element 3 with leaves 4 and 5 ends at 6.
    tree_.elements_[open_.back().index].end = static_cast<Index>(tree_.elements_.size());
    open_.pop_back();
}

void HeaderTree::leaf(std::string_view name, std::size_t offset, std::size_t length) {
    const Index index = add(name);
    tree_.elements_[index].end = index + 1;
    spans_[index] = {offset, length};
    if (!needs_text_ && !is_utf8(std::string_view(texts_).substr(offset, length))) needs_text_ = true;
}

// Elements from the mark on go, but their bytes stay in texts_ and needs_text_ stays set.
void HeaderTree::drop(std::size_t mark) {
    auto& elements = tree_.elements_;
    while (!open_.empty() && open_.back().index >= mark) open_.pop_back();
    elements.resize(mark);
    spans_.resize(mark);
    if (open_.empty()) return;
    // The parent's last child is again the last one before the mark.
    Open& parent = open_.back();
    // Only the innermost open element needs this, since each outer one's last child is itself
    // still open. With children 4 and 6 and mark 6, child 4 becomes the last.
    Index last = ElementTree::none;
    for (Index child = elements[parent.index].first_child; child != ElementTree::none && child < mark;
         child = elements[child].next_sibling)
        last = child;
    if (last == ElementTree::none)
        elements[parent.index].first_child = ElementTree::none;
    else
        elements[last].next_sibling = ElementTree::none;
    parent.last_child = last;
}

const ElementTree& HeaderTree::finish() {
    // The texts are complete now, so views into them stay valid.
    for (std::size_t i = 0; i < spans_.size(); ++i)
        tree_.elements_[i].value = std::string_view(texts_).substr(spans_[i].first, spans_[i].second);
    return tree_;
}

}  // namespace vesk
