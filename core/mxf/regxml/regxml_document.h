#pragma once
// Writing header metadata, already read, as a RegXML document.
#include "core/result.h"
#include <string>

#include "core/mxf/regxml/dictionary.h"
#include "core/mxf/regxml/header_metadata.h"
#include "core/mxf/regxml/leaf_filter.h"

namespace vesk::regxml {

// Deeper object nesting than this is left out of the document; real headers nest about ten
// levels (Preface → … → descriptor → sub-descriptor).
inline constexpr int kMaxDepth = 64;
// A document larger than this is refused rather than built.
inline constexpr std::size_t kMaxDocumentBytes = 64u << 20;

// The namespace of the attributes RegXML adds to elements (uid, escape, actualType), as the
// reference implementation of ST 2001-1 declares it on the root.
inline constexpr const char* kRegNamespace = "http://sandflow.com/ns/SMPTEST2001-1/baseline";

// Appends the document rooted at the Preface to `out`.
Result<void> write_document(const HeaderMetadata& header, const Dictionary& dictionary,
                                                std::string& out);

// Receives the elements of that document in document order instead of its text: what a reader
// of the text finds, without the text being written and read back.
class ElementSink {
public:
    virtual ~ElementSink() = default;
    // An element with child elements (its local name, the prefix left out); its children
    // follow until the matching close().
    virtual void open(std::string_view name) = 0;
    virtual void close() = 0;
    // An element with text: `length` bytes at `offset` of the string the walk writes the texts
    // into.
    virtual void leaf(std::string_view name, std::size_t offset, std::size_t length) = 0;
    // Everything handed over after mark() returned `m` is taken back by drop(m) (a value that
    // turned out not to fit its type is left out of the document whole).
    virtual std::size_t mark() const = 0;
    virtual void drop(std::size_t mark) = 0;
};

enum class ElementWalk {
    Complete,
    // The text would say what the elements cannot: a value in the escaped form or holding a
    // carriage return, or a document that may pass the size limit. Read the text instead.
    NeedsText,
};

// Hands the elements of write_document's document to `sink`, their texts written into `texts`
// (appended). Fails with the message write_document would give. With a filter (made from the
// same dictionary), only the leaves it keeps are handed over; the outcome (Complete, NeedsText
// or the failure) is still that of the whole document.
Result<ElementWalk> walk_document(const HeaderMetadata& header, const Dictionary& dictionary,
                                                      ElementSink& sink, std::string& texts,
                                                      const LeafFilter* filter = nullptr);

}  // namespace vesk::regxml
