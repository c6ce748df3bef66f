#pragma once
// The metadata dictionary built from the Elements, Groups and Types registers: what a local
// set's key, a property's label and a property's type mean, and how each is named in RegXML.
#include <cstdint>
#include "core/result.h"
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/mxf/regxml/flat_index.h"
#include "core/mxf/regxml/klv.h"

namespace vesk::regxml {

enum class TypeKind {
    Unknown,
    Integer,
    Rename,
    Record,
    FixedArray,
    VariableArray,
    Set,
    Enumeration,
    Character,
    String,
    StrongReference,
    WeakReference,
    Indirect,
    Opaque,
    Stream,
};

// Types whose RegXML form is not the generic one of their kind.
enum class SpecialType {
    None,
    Auid,        // urn:smpte:ul:… or, byte-swapped, urn:uuid:…
    Uuid,        // urn:uuid:…
    PackageId,   // urn:smpte:umid:…
    Rational,    // num/den
    TimeStamp,   // YYYY-MM-DDThh:mm:ss.mmmZ
    Version,     // major.minor
    Boolean,     // True / False
    ByteOrder,   // BigEndian / LittleEndian
    Float32,
    Float16,
    Utf16String,
    Utf8String,
    Iso7String,
};

// An element's start and end tags, "<r7:Name>" and "</r7:Name>", kept ready to append.
class Tags {
public:
    Tags() = default;
    explicit Tags(std::string_view qname) : text_("<"), open_len_(static_cast<std::uint32_t>(qname.size() + 2)) {
        text_.append(qname).append("></").append(qname).append(">");
    }
    std::string_view open() const { return {text_.data(), open_len_}; }
    std::string_view close() const { return std::string_view(text_).substr(open_len_); }

private:
    std::string text_;
    std::uint32_t open_len_ = 0;
};

struct Facet {
    std::string qname;           // record member or enumeration symbol, prefixed
    Tags tags;
    std::string symbol;
    int ns = 0;
    int type = -1;               // record members
    std::int64_t value = 0;      // integer enumerations
    std::optional<Ul> label;     // label enumerations
    std::string text;            // text enumerations
};

struct TypeDef {
    TypeKind kind = TypeKind::Unknown;
    SpecialType special = SpecialType::None;
    std::string qname;
    Tags tags;
    int ns = 0;
    std::uint32_t size = 0;      // Integer bytes, FixedArray element count
    bool is_signed = false;
    int base = -1;               // Rename, arrays, sets, enumerations, strings
    std::vector<Facet> facets;   // record members, enumeration values
};

struct ElementDef {
    std::string qname;
    Tags tags;
    std::string symbol;
    int type = -1;
    int ns = 0;
};

struct GroupDef {
    std::string qname;
    Tags tags;
    std::string symbol;
    int ns = 0;
    int parent = -1;
    std::vector<std::pair<std::uint16_t, int>> static_tags;  // local tag → element
    int unique_id = -1;  // the element that identifies a set of the group (a package's PackageID), or -1
};

// What the writer needs to know of a type on every value, worked out once when the dictionary
// is built: the type with its renames followed, and whether its value is written as text (as
// opposed to child elements).
struct TypeForm {
    int resolved = -1;
    bool text = true;             // unknown types are written as hex text
    bool character_array = false; // an array of characters: strings one after the other
    bool strong_items = false;    // an array or set of strong references
    bool indirect = false;        // an Indirect value: its actual type decides its text
};

class Dictionary {
public:
    // Index of the element with this label (version byte ignored), or -1.
    int element_index(const Ul& label) const;
    // Index of the group a set key names (set coding and version bytes ignored), or -1.
    int group_index(const Ul& key) const;
    // Element of a static local tag in this group or one of its ancestors, or -1.
    int element_for_tag(int group, std::uint16_t tag) const;
    // Index of the type with this label (version byte ignored), or -1.
    int type_index(const Ul& label) const;
    // A type with its renames followed, or -1.
    int resolve_type(int type) const;

    const ElementDef& element(int i) const { return elements_[static_cast<std::size_t>(i)]; }
    const GroupDef& group(int i) const { return groups_[static_cast<std::size_t>(i)]; }
    const TypeDef& type(int i) const { return types_[static_cast<std::size_t>(i)]; }
    std::size_t type_count() const { return types_.size(); }
    std::size_t element_count() const { return elements_.size(); }
    // Namespace URIs; prefix "r<i>" stands for namespaces()[i] in every qname.
    const std::vector<std::string>& namespaces() const { return namespaces_; }
    int preface_group() const { return preface_group_; }
    // Whether the group is the given one or derives from it.
    bool derives_from(int group, int ancestor) const;
    // The element that identifies a set of this group or its ancestors (the one the Groups
    // register marks IsUniqueID: PackageID, DefinitionObjectIdentification, …), or -1.
    int unique_id_element(int group) const;
    // Bytes a value of the type always takes, or absent for variable sizes.
    std::optional<std::size_t> fixed_size(int type) const;
    // The written form of a type index (any int: -1 and out-of-range give the hex text form).
    const TypeForm& form(int type) const {
        static const TypeForm unknown;
        return type < 0 || static_cast<std::size_t>(type) >= forms_.size() ? unknown
                                                                           : forms_[static_cast<std::size_t>(type)];
    }

private:
    friend class DictionaryBuilder;
    friend class DictionaryTable;
    std::vector<ElementDef> elements_;
    std::vector<GroupDef> groups_;
    std::vector<TypeDef> types_;
    std::vector<std::string> namespaces_;
    UlIndex element_by_label_;
    UlIndex group_by_key_;
    UlIndex type_by_label_;
    std::vector<std::optional<std::size_t>> fixed_sizes_;
    std::vector<TypeForm> forms_;
    int preface_group_ = -1;
};

// Builds the metadata dictionary from the three register documents; the error is the
// importer's message.
Result<std::shared_ptr<const Dictionary>> build_dictionary(
    std::string_view elements_xml, std::string_view groups_xml, std::string_view types_xml);

}  // namespace vesk::regxml
