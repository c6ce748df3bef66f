// Building the Dictionary from the Elements, Groups and Types registers.
#include <charconv>
#include "core/result.h"
#include <cstring>
#include <fmt/format.h>

#include "core/mxf/regxml/dictionary.h"
#include "core/mxf/regxml/register_document.h"

namespace vesk::regxml {

namespace {

// Labels here carry 0 in the eighth byte and in the last four. special_for compares all sixteen
// bytes, so a row matches only if label_key yields exactly this form.
Ul type_ul(std::uint8_t b9, std::uint8_t b10, std::uint8_t b11, std::uint8_t b12) {
    return {0x06, 0x0e, 0x2b, 0x34, 0x01, 0x04, 0x01, 0x00, b9, b10, b11, b12, 0, 0, 0, 0};
}

// Expects a key already passed through label_key. ByteOrder has no row because it has no label of
// its own: apply_stored_forms sets it on a copied type.
SpecialType special_for(const Ul& key) {
    struct Row {
        Ul ul;
        SpecialType special;
    };
    static const Row rows[] = {
        {type_ul(0x01, 0x03, 0x01, 0x00), SpecialType::Auid},
        {type_ul(0x01, 0x03, 0x02, 0x00), SpecialType::PackageId},
        {type_ul(0x01, 0x03, 0x03, 0x00), SpecialType::Uuid},
        {type_ul(0x03, 0x01, 0x01, 0x00), SpecialType::Rational},
        {type_ul(0x03, 0x01, 0x07, 0x00), SpecialType::TimeStamp},
        {type_ul(0x03, 0x01, 0x03, 0x00), SpecialType::Version},
        {type_ul(0x01, 0x04, 0x01, 0x00), SpecialType::Boolean},
        {type_ul(0x01, 0x02, 0x01, 0x00), SpecialType::Float32},
        {type_ul(0x01, 0x02, 0x05, 0x00), SpecialType::Float32},
        {type_ul(0x01, 0x02, 0x03, 0x00), SpecialType::Float16},
        {type_ul(0x01, 0x02, 0x04, 0x00), SpecialType::Float16},
        {type_ul(0x01, 0x10, 0x02, 0x00), SpecialType::Utf16String},
        {type_ul(0x01, 0x10, 0x04, 0x00), SpecialType::Iso7String},
        {type_ul(0x01, 0x10, 0x06, 0x00), SpecialType::Utf8String},
    };
    for (const Row& r : rows)
        if (r.ul == key) return r.special;
    return SpecialType::None;
}

// The match is exact and case-sensitive. An unrecognised kind does not drop the type: it is still
// registered as Unknown, so elements that use it are kept and their values are written as text.
TypeKind kind_from_text(std::string_view k) {
    static const std::pair<std::string_view, TypeKind> kinds[] = {
        {"Integer", TypeKind::Integer},
        {"Rename", TypeKind::Rename},
        {"Record", TypeKind::Record},
        {"FixedArray", TypeKind::FixedArray},
        {"VariableArray", TypeKind::VariableArray},
        {"Set", TypeKind::Set},
        {"Enumeration", TypeKind::Enumeration},
        {"Character", TypeKind::Character},
        {"String", TypeKind::String},
        {"StrongReference", TypeKind::StrongReference},
        {"WeakReference", TypeKind::WeakReference},
        {"Indirect", TypeKind::Indirect},
        {"Opaque", TypeKind::Opaque},
        {"Stream", TypeKind::Stream},
    };
    for (const auto& [text, kind] : kinds)
        if (text == k) return kind;
    return TypeKind::Unknown;
}

// Reads decimal, or hexadecimal after 0x: "31" and "0x1F" both give 31. Empty text, a value beyond
// 64 bits and trailing characters give nothing rather than a partial number.
std::optional<std::int64_t> parse_integer(std::string_view s) {
    std::int64_t v = 0;
    int base = 10;
    // The size test asks for something after the prefix. A bare "0x" is read as decimal, stops at
    // the x and is refused below.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// Reads a local tag as hexadecimal digits without a prefix: "3c0a" gives 0x3c0a, while "10000" is
// one past the 16-bit range and gives 0. Zero therefore means no usable tag, and add_groups skips
// such records.
std::uint16_t parse_tag(std::string_view s) {
    unsigned v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 16);
    if (ec != std::errc() || end != s.data() + s.size() || v > 0xffff) return 0;
    return static_cast<std::uint16_t>(v);
}


}  // namespace

// Fills one Dictionary and gives it away. Types and groups are each added in two passes, first the
// entries with their labels, then the references between them, since an entry may name one that
// comes later. Entries refer to each other by index, which stays valid while the vectors grow; a
// reference that cannot be resolved is stored as -1.
class DictionaryBuilder {
public:
    // A builder serves for one call, because success moves the dictionary out of it. An error from
    // a register or from the final checks ends the build, and no partial dictionary is returned.
    Result<std::shared_ptr<const Dictionary>> build(std::string_view elements_xml,
                                                                        std::string_view groups_xml,
                                                                        std::string_view types_xml) {
        // Types first: elements name their type, groups name their elements.
        {
            auto doc = load_register(types_xml, "TypesRegister", "Types");
            if (!doc) return fail(std::move(doc).error());
            add_types(*doc);
        }
        {
            auto doc = load_register(elements_xml, "ElementsRegister", "Elements");
            if (!doc) return fail(std::move(doc).error());
            add_elements(*doc);
        }
        {
            auto doc = load_register(groups_xml, "GroupsRegister", "Groups");
            if (!doc) return fail(std::move(doc).error());
            add_groups(*doc);
        }
        // The corrections come before the two computations, which read the corrected bases and
        // size their tables from types_. A type appended later would have no entry in either
        // table.
        apply_stored_forms();
        compute_fixed_sizes();
        compute_forms();
        if (d_->elements_.empty() || d_->types_.empty())
            return fail(Error::mxf_native("registers define no elements or no types"));
        auto preface = parse_ul_urn("urn:smpte:ul:060e2b34.027f0101.0d010101.01012f00");
        // The lookup goes through group_key, so the register's Preface entry may differ from this
        // label in its set coding and version bytes.
        d_->preface_group_ = d_->group_index(*preface);
        if (d_->preface_group_ < 0) return fail(Error::mxf_native("Groups register: no Preface group"));
        return std::shared_ptr<const Dictionary>(std::move(d_));
    }

private:
    std::unique_ptr<Dictionary> d_ = std::make_unique<Dictionary>();
    // The registers use a few dozen namespaces, mostly the same one entry after entry.
    int last_namespace_ = -1;

    // Returns the position of the URI in namespaces_, which is also the number in its prefix. URIs
    // A, A, B, A give 0, 0, 1, 0. Entries are never removed or reordered here, so numbers already
    // built into qnames and the remembered index stay right.
    int intern_namespace(std::string_view uri) {
        auto& all = d_->namespaces_;
        if (last_namespace_ >= 0 && all[static_cast<std::size_t>(last_namespace_)] == uri) return last_namespace_;
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i] == uri) return last_namespace_ = static_cast<int>(i);
        all.emplace_back(uri);
        return last_namespace_ = static_cast<int>(all.size() - 1);
    }

    // "r<ns>:<symbol>"
    std::string qname(int ns, std::string_view symbol) {
        // Twelve characters hold any 32-bit int, whose longest form, -2147483648, takes eleven.
        // That is why the result of to_chars is used without an error check.
        char digits[12];
        const auto end = std::to_chars(digits, digits + sizeof digits, ns).ptr;
        std::string out;
        out.reserve(2 + static_cast<std::size_t>(end - digits) + symbol.size());
        out += 'r';
        out.append(digits, static_cast<std::size_t>(end - digits));
        out += ':';
        out += symbol;
        return out;
    }

    // Finds a type by the text of its label, among the types registered so far. Text that does not
    // parse and a label that is not registered both give -1.
    int type_index(std::string_view ul_text) {
        auto ul = parse_ul_urn(ul_text);
        if (!ul) return -1;
        return d_->type_by_label_.find(label_key(*ul));
    }

    // Symbols are put into tags without escaping, so characters that would break the markup are
    // refused. A colon is refused too, because the qname already has one after its prefix.
    static bool usable_symbol(std::string_view s) {
        return !s.empty() && s.find_first_of(" <>&\"'/:") == std::string_view::npos;
    }

    void add_types(const RegisterDocument& doc) {
        const ElementTree& tree = doc.tree;
        struct Pending {
            int index;
            std::string_view base;
            ElementTree::Index facets;
            int ns;
        };
        // Base and member types are resolved once all labels are registered. The views and tree
        // indices kept here are used while the document is still alive.
        std::vector<Pending> pending;
        for_each_child(tree, doc.entries, "Entry", [&](ElementTree::Index node) {
            RegisterEntry e = read_entry(tree, node);
            if (!e.is_leaf() || !usable_symbol(e.symbol)) return;
            auto ul = parse_ul_urn(e.ul);
            if (!ul) return;
            Ul key = label_key(*ul);
            // The first entry with a label wins. Testing before the namespace is interned means
            // that a duplicate leaves no trace.
            if (d_->type_by_label_.contains(key)) return;
            TypeDef t;
            t.kind = kind_from_text(e.type_kind);
            t.special = special_for(key);
            int ns = intern_namespace(e.namespace_name);
            t.qname = qname(ns, e.symbol);
            t.tags = Tags(t.qname);
            t.ns = ns;
            // Sizes from 1 to 1048575 are taken, which fit the 32-bit field. Anything else leaves
            // 0, which fixed_size_of reads as unknown for integers and fixed arrays.
            if (auto size = parse_integer(e.type_size); size && *size > 0 && *size < (1 << 20))
                t.size = static_cast<std::uint32_t>(*size);
            t.is_signed = e.type_qualifiers.find("isSigned") != std::string_view::npos;
            // Taken before the push, so it is the position the new type is about to get.
            int index = static_cast<int>(d_->types_.size());
            d_->types_.push_back(std::move(t));
            d_->type_by_label_.try_emplace(key, index);
            pending.push_back({index, e.base_type, e.facets, ns});
        });
        for (const Pending& p : pending) {
            // This reference stays valid through the facets because types_ does not grow in this
            // pass.
            TypeDef& t = d_->types_[static_cast<std::size_t>(p.index)];
            t.base = type_index(p.base);
            if (p.facets == ElementTree::none) continue;
            for_each_child(tree, p.facets, "Facet", [&](ElementTree::Index f) {
                Facet facet;
                const std::string_view symbol = child_value(tree, f, "Symbol");
                if (symbol.empty()) return;  // weak reference target lists carry no symbol
                facet.symbol = symbol;
                facet.qname = qname(p.ns, symbol);
                facet.tags = Tags(facet.qname);
                facet.ns = p.ns;
                if (t.kind == TypeKind::Record) {
                    facet.type = type_index(child_value(tree, f, "Type"));
                } else {
                    // An enumeration's value is kept in each reading it allows, because the base
                    // type that decides between them is not consulted here. For "3" both value 3
                    // and the text "3" are stored; text that is no integer leaves value at 0.
                    std::string_view value = child_value(tree, f, "Value");
                    if (auto v = parse_integer(value)) facet.value = *v;
                    facet.label = parse_ul_urn(value);
                    facet.text = value;
                }
                t.facets.push_back(std::move(facet));
            });
        }
    }

    void add_elements(const RegisterDocument& doc) {
        for_each_child(doc.tree, doc.entries, "Entry", [&](ElementTree::Index node) {
            RegisterEntry e = read_entry(doc.tree, node);
            if (!e.is_leaf() || !usable_symbol(e.symbol)) return;
            auto ul = parse_ul_urn(e.ul);
            if (!ul) return;
            int type = type_index(e.type);
            // An element whose type is not registered is dropped, so each stored element has a
            // valid type index. retype_element keeps to this by refusing a negative type.
            if (type < 0) return;
            Ul key = label_key(*ul);
            if (d_->element_by_label_.contains(key)) return;
            int ns = intern_namespace(e.namespace_name);
            // The current size is the index of the element pushed below, so this has to come
            // before the push.
            d_->element_by_label_.try_emplace(key, static_cast<int>(d_->elements_.size()));
            std::string name = qname(ns, e.symbol);
            // Built from the name before the next line moves it away.
            Tags tags(name);
            d_->elements_.push_back({std::move(name), std::move(tags), std::string(e.symbol), type, ns});
        });
    }

    void add_groups(const RegisterDocument& doc) {
        const ElementTree& tree = doc.tree;
        struct Pending {
            int index;
            std::string_view parent;
            ElementTree::Index contents;
        };
        // Holds the parent and contents of each group until all groups are registered, as a parent
        // may come after its children.
        std::vector<Pending> pending;
        for_each_child(tree, doc.entries, "Entry", [&](ElementTree::Index node) {
            RegisterEntry e = read_entry(tree, node);
            if (!e.is_leaf() || !usable_symbol(e.symbol)) return;
            auto ul = parse_ul_urn(e.ul);
            if (!ul) return;
            Ul key = group_key(*ul);
            if (d_->group_by_key_.contains(key)) return;
            int ns = intern_namespace(e.namespace_name);
            int index = static_cast<int>(d_->groups_.size());
            d_->group_by_key_.try_emplace(key, index);
            std::string name = qname(ns, e.symbol);
            Tags tags(name);
            // The group starts without parent, tags or identifying element; the second pass fills
            // in what the register gives.
            d_->groups_.push_back({std::move(name), std::move(tags), std::string(e.symbol), ns, -1, {}});
            pending.push_back({index, e.parent, e.contents});
        });
        for (const Pending& p : pending) {
            GroupDef& g = d_->groups_[static_cast<std::size_t>(p.index)];
            if (auto parent = parse_ul_urn(p.parent)) {
                int pi = d_->group_index(*parent);
                // A group that names itself stays a root. Longer cycles are not looked for here;
                // the depth bound in Dictionary's walks ends those. A parent missing from the
                // register gives -1, which also makes the group a root.
                if (pi != p.index) g.parent = pi;
            }
            if (p.contents == ElementTree::none) continue;
            for_each_child(tree, p.contents, "Record", [&](ElementTree::Index r) {
                std::uint16_t tag = parse_tag(child_value(tree, r, "LocalTag"));
                auto ul = parse_ul_urn(child_value(tree, r, "UL"));
                // A record counts only with a usable tag and, below, a known element, so each
                // stored pair leads to a valid element index.
                if (tag == 0 || !ul) return;
                int element = d_->element_index(*ul);
                if (element < 0) return;
                g.static_tags.emplace_back(tag, element);
                // Reached only by records that passed the tests above. If several are marked, the
                // last one stands. Groups without a mark keep -1, and unique_id_element then asks
                // their ancestors.
                if (child_value(tree, r, "IsUniqueID") == "true") g.unique_id = element;
            });
        }
    }

    // Where files store a property otherwise than the registers say, the dictionary follows the
    // files, so that no value is lost or misread.
    void apply_stored_forms() {
        // ProductVersion (ApplicationVersion, ToolkitVersion): files store all five members in
        // 16 bits; the register gives the last one, BuildType, an 8-bit enumeration, so the
        // record's size never added up.
        retype_base("060e2b34.01040101.02010101.00000000", "060e2b34.01040101.01010200.00000000");
        // Registered as AUIDs, stored as plain UUIDs, written in stored byte order.
        for (const char* element : {"060e2b34.01010102.05200701.01000000",    // GenerationID
                                    "060e2b34.01010102.05200701.08000000",    // LinkedGenerationID
                                    "060e2b34.01010102.05200701.07000000"})   // ApplicationProductID
            retype_element(element, type_index("urn:smpte:ul:060e2b34.01040101.01030300.00000000"));
        // ByteOrder: registered as a plain Int16, written by what its two marks mean.
        const int int16 = type_index("urn:smpte:ul:060e2b34.01040101.01010600.00000000");
        // Without an Int16 in the register the ByteOrder element keeps the type it was registered
        // with.
        if (int16 >= 0) {
            // A copy is marked, not Int16 itself, so that other Int16 properties are still written
            // as numbers. The copy gets no entry in type_by_label_; it is reached through the
            // element retyped below.
            TypeDef byte_order = d_->types_[static_cast<std::size_t>(int16)];
            byte_order.special = SpecialType::ByteOrder;
            d_->types_.push_back(std::move(byte_order));
            retype_element("060e2b34.01010101.03010201.02000000", static_cast<int>(d_->types_.size() - 1));
        }
    }

    // Changes the base only when both types are registered, and otherwise leaves the type as it
    // is. The new base reaches records through their members: five members of 2 bytes make 10,
    // where an 8-bit BuildType would make 9.
    void retype_base(std::string_view type_label, std::string_view base_label) {
        const int type = type_index("urn:smpte:ul:" + std::string(type_label));
        const int base = type_index("urn:smpte:ul:" + std::string(base_label));
        if (type >= 0 && base >= 0) d_->types_[static_cast<std::size_t>(type)].base = base;
    }

    // Does nothing if the element is unknown or the type is -1, so a register that lacks either
    // one still builds.
    void retype_element(std::string_view element_label, int type) {
        auto ul = parse_ul_urn("urn:smpte:ul:" + std::string(element_label));
        const int element = ul ? d_->element_index(*ul) : -1;
        if (element >= 0 && type >= 0) d_->elements_[static_cast<std::size_t>(element)].type = type;
    }

    // The writer's per-value questions about a type, answered once: renames followed, text or
    // child elements, arrays of characters, arrays of strong references.
    void compute_forms() {
        const Dictionary& d = *d_;
        d_->forms_.resize(d.types_.size());
        for (std::size_t i = 0; i < d.types_.size(); ++i) {
            TypeForm& f = d_->forms_[i];
            f.resolved = d.resolve_type(static_cast<int>(i));
            // The renames lead nowhere or run past the bound, so the defaults stand.
            if (f.resolved < 0) continue;  // written as hex
            const TypeDef& td = d.type(f.resolved);
            auto base_is = [&](auto&& test) {
                // The base is resolved as well, so an array over a renamed character type counts
                // as an array of characters.
                int b = d.resolve_type(td.base);
                return b >= 0 && test(d.type(b));
            };
            f.character_array = base_is([](const TypeDef& b) { return b.kind == TypeKind::Character; });
            // One-byte integers without a special form are treated as raw bytes: an array of them
            // is written as one text, not as a child element for each byte.
            bool byte_array = base_is([](const TypeDef& b) {
                return b.kind == TypeKind::Integer && b.special == SpecialType::None && b.size == 1;
            });
            f.strong_items = base_is([](const TypeDef& b) { return b.kind == TypeKind::StrongReference; });
            f.indirect = td.kind == TypeKind::Indirect;
            // A type with a special form stays text whatever its kind, so a Record marked Rational
            // does not reach the switch and is not split into children.
            if (td.special != SpecialType::None) continue;
            switch (td.kind) {
                case TypeKind::Record:
                case TypeKind::StrongReference: f.text = false; break;
                case TypeKind::FixedArray:
                case TypeKind::VariableArray:
                // An array or set of 4-byte integers fails both tests and gets child elements.
                case TypeKind::Set: f.text = byte_array || f.character_array; break;
                default: break;
            }
        }
    }

    // The types can be visited in any order, since fixed_size_of works out the bases and members
    // it needs first and remembers each result.
    void compute_fixed_sizes() {
        d_->fixed_sizes_.assign(d_->types_.size(), std::nullopt);
        std::vector<char> state(d_->types_.size(), 0);  // 0 new, 1 in progress, 2 done
        for (std::size_t i = 0; i < d_->types_.size(); ++i) fixed_size_of(static_cast<int>(i), state, 0);
    }

    // Gives the byte count of a type, or nothing if it varies, by recursion through bases and
    // members. The depth limit bounds the recursion on long chains, and a negative index, meaning
    // an unresolved reference, counts as variable.
    std::optional<std::size_t> fixed_size_of(int i, std::vector<char>& state, int depth) {
        if (i < 0 || depth > 32) return std::nullopt;
        auto u = static_cast<std::size_t>(i);
        if (state[u] == 2) return d_->fixed_sizes_[u];
        if (state[u] == 1) return std::nullopt;  // a cycle in the register: treat as variable
        // Has to be set before the recursion below, since it is how a type that leads back to
        // itself is noticed.
        state[u] = 1;
        const TypeDef& t = d_->types_[u];
        std::optional<std::size_t> size;
        // The special form decides before the kind, so a Rename or Record marked Rational is 8
        // bytes without a look at its base or members. The special string forms have no case here
        // and go by their kind.
        switch (t.special) {
            case SpecialType::Auid:
            case SpecialType::Uuid: size = 16; break;
            case SpecialType::PackageId: size = 32; break;
            case SpecialType::Rational:
            case SpecialType::TimeStamp: size = 8; break;
            case SpecialType::Version: size = 2; break;
            case SpecialType::Boolean: size = 1; break;
            case SpecialType::ByteOrder: size = 2; break;
            case SpecialType::Float32: size = 4; break;
            case SpecialType::Float16: size = 2; break;
            default:
                switch (t.kind) {
                    case TypeKind::Integer:
                        // A size of 0, or one over 8 bytes, leaves the integer without a fixed
                        // size.
                        if (t.size > 0 && t.size <= 8) size = t.size;
                        break;
                    case TypeKind::Character: size = 2; break;
                    case TypeKind::StrongReference: size = 16; break;
                    case TypeKind::Rename:
                    case TypeKind::Enumeration: size = fixed_size_of(t.base, state, depth + 1); break;
                    case TypeKind::FixedArray:
                        // The size field of an array is its element count: 4 elements of a 2-byte
                        // integer give 8 bytes. A variable element makes the array variable.
                        if (auto e = fixed_size_of(t.base, state, depth + 1); e && t.size > 0) size = *e * t.size;
                        break;
                    case TypeKind::Record: {
                        std::size_t sum = 0;
                        // A record without members is variable, not zero bytes long, and a single
                        // variable member makes the whole record variable.
                        bool all = !t.facets.empty();
                        for (const Facet& f : t.facets) {
                            auto m = fixed_size_of(f.type, state, depth + 1);
                            if (!m) {
                                all = false;
                                break;
                            }
                            sum += *m;
                        }
                        if (all) size = sum;
                        break;
                    }
                    default: break;
                }
        }
        // An absent size is stored too. The state, not the stored value, tells a type found to be
        // variable from one not yet visited.
        d_->fixed_sizes_[u] = size;
        state[u] = 2;
        return size;
    }
};

Result<std::shared_ptr<const Dictionary>> build_dictionary(std::string_view elements_xml,
                                                                               std::string_view groups_xml,
                                                                               std::string_view types_xml) {
    // Each call uses a fresh builder, as build leaves its builder without a dictionary.
    return DictionaryBuilder().build(elements_xml, groups_xml, types_xml);
}

}  // namespace vesk::regxml
