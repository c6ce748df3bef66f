/*
 * Serialises a built dictionary together with its labels into one flat byte string and rebuilds
 * both from it. Writing walks the structures in a fixed order and appends raw values; reading
 * takes them back in that same order, so the order and width of the fields are the format and both
 * sides must change together. Names and counts carry a 4-byte length, and nothing is aligned or
 * tagged. Short input is not reported where it occurs but remembered by the reader and checked
 * once at the end, after which the indexes are checked for range before the result is handed out.
 */
#include "core/mxf/regxml/dictionary_table.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vesk::regxml {

namespace {

// Changes whenever the layout below does: a table of another layout is refused, not misread.
constexpr char kMagic[8] = {'V', 'E', 'S', 'K', 'D', 'T', '0', '1'};

// Appends values back to back without padding between them, so the reader must ask for the same
// types in the same sequence.
class TableWriter {
public:
    // The static type of the argument decides how many bytes are written, which is why callers
    // cast ints, enums and bools to a fixed-width type first. The constraint keeps out types such
    // as std::string, whose raw bytes would be pointers.
    template <typename T>
        requires std::is_trivially_copyable_v<T>
    void put(const T& value) {
        out_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    // A 4-byte length, then the characters with no terminator: "r1" takes 6 bytes and an empty
    // text 4.
    void put_text(std::string_view text) {
        put(static_cast<std::uint32_t>(text.size()));
        out_.append(text);
    }
    void put_count(std::size_t n) { put(static_cast<std::uint32_t>(n)); }
    // Moves the bytes out, so it has to be the last call on a writer.
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

// Consumes a table from the front. A read that finds too few bytes sets a flag that is not cleared
// again and yields zero or empty, so callers can read a whole structure and test failed() once.
class TableReader {
public:
    explicit TableReader(std::string_view table) : rest_(table) {}

    template <typename T>
        requires std::is_trivially_copyable_v<T>
    T get() {
        // Zeroed first because a short read returns it as it is.
        T value{};
        if (rest_.size() < sizeof value) {
            short_ = true;
            return value;
        }
        // Copied rather than read through a cast pointer: values follow texts of any length, so
        // they may sit at unaligned offsets.
        std::memcpy(&value, rest_.data(), sizeof value);
        rest_.remove_prefix(sizeof value);
        return value;
    }
    // The view points into the table's own bytes; a caller that keeps the text longer than the
    // table must copy it.
    std::string_view get_text() {
        const auto n = get<std::uint32_t>();
        // Needed because substr would quietly shorten the text to what is left instead of failing.
        if (rest_.size() < n) {
            short_ = true;
            return {};
        }
        const std::string_view text = rest_.substr(0, n);
        rest_.remove_prefix(n);
        return text;
    }
    // A count of entries, each of at least `least` bytes: more than the rest can hold is damage.
    std::size_t get_count(std::size_t least) {
        const auto n = get<std::uint32_t>();
        // Runs before the caller sizes a container, so a damaged count cannot ask for far more
        // memory than the table justifies. With 100 bytes left after the count and entries of at
        // least 20, a count of 5 passes and 6 is refused. Dividing, instead of multiplying n by
        // least, cannot overflow.
        if (least > 0 && n > rest_.size() / least) {
            short_ = true;
            return 0;
        }
        return n;
    }
    bool failed() const { return short_; }
    bool at_end() const { return rest_.empty(); }

private:
    std::string_view rest_;
    bool short_ = false;
};

// The count must equal the number of pairs for_each visits, since the reader takes exactly that
// many.
void put_index(TableWriter& w, const UlIndex& index) {
    w.put_count(index.size());
    index.for_each([&](const Ul& key, int value) {
        w.put(key);
        w.put(static_cast<std::int32_t>(value));
    });
}

void get_index(TableReader& r, UlIndex& index) {
    // 20 is a 16-byte key and its 4-byte value.
    const std::size_t n = r.get_count(20);
    index.reserve(n);
    for (std::size_t i = 0; i < n && !r.failed(); ++i) {
        // Read in its own statement because the evaluation order of function arguments is
        // unspecified, and the key comes before the value in the table.
        const Ul key = r.get<Ul>();
        index.try_emplace(key, r.get<std::int32_t>());
    }
}

}  // namespace

// Stands outside the unnamed namespace because Dictionary befriends vesk::regxml::DictionaryTable;
// a class of that name inside it would be a different one without access to the private members.
class DictionaryTable {
public:
    static std::string write(const Dictionary& d, const LabelsRegister& labels) {
        TableWriter w;
        // Deduced as an array of 8 chars, so the bytes go out without a length in front.
        w.put(kMagic);
        w.put_count(d.namespaces_.size());
        for (const auto& ns : d.namespaces_) w.put_text(ns);
        w.put_count(d.types_.size());
        for (const TypeDef& t : d.types_) {
            w.put(static_cast<std::int32_t>(t.kind));
            w.put(static_cast<std::int32_t>(t.special));
            w.put_text(t.qname);
            w.put(static_cast<std::int32_t>(t.ns));
            w.put(t.size);
            w.put(static_cast<std::uint8_t>(t.is_signed));
            w.put(static_cast<std::int32_t>(t.base));
            w.put_count(t.facets.size());
            for (const Facet& f : t.facets) {
                w.put_text(f.qname);
                w.put_text(f.symbol);
                w.put(static_cast<std::int32_t>(f.ns));
                w.put(static_cast<std::int32_t>(f.type));
                w.put(f.value);
                w.put(static_cast<std::uint8_t>(f.label.has_value()));
                // Written even when there is no label, so that a facet keeps the same sequence of
                // fields; the flag before it tells an absent label from a present one.
                w.put(f.label.value_or(Ul{}));
                w.put_text(f.text);
            }
        }
        w.put_count(d.elements_.size());
        for (const ElementDef& e : d.elements_) {
            w.put_text(e.qname);
            w.put_text(e.symbol);
            w.put(static_cast<std::int32_t>(e.type));
            w.put(static_cast<std::int32_t>(e.ns));
        }
        w.put_count(d.groups_.size());
        for (const GroupDef& g : d.groups_) {
            w.put_text(g.qname);
            w.put_text(g.symbol);
            w.put(static_cast<std::int32_t>(g.ns));
            w.put(static_cast<std::int32_t>(g.parent));
            w.put(static_cast<std::int32_t>(g.unique_id));
            w.put_count(g.static_tags.size());
            for (const auto& [tag, element] : g.static_tags) {
                w.put(tag);
                w.put(static_cast<std::int32_t>(element));
            }
        }
        put_index(w, d.element_by_label_);
        put_index(w, d.group_by_key_);
        put_index(w, d.type_by_label_);
        w.put_count(d.fixed_sizes_.size());
        // Absent becomes -1, which keeps a variable size distinct from a fixed size of 0.
        for (const auto& size : d.fixed_sizes_) w.put(static_cast<std::int64_t>(size ? static_cast<std::int64_t>(*size) : -1));
        w.put_count(d.forms_.size());
        for (const TypeForm& f : d.forms_) {
            w.put(static_cast<std::int32_t>(f.resolved));
            // One bit for each flag: a form that is text and a character array is stored as 1 | 2
            // = 3. The reader tests the same bits.
            const std::uint8_t flags = (f.text ? 1 : 0) | (f.character_array ? 2 : 0) | (f.strong_items ? 4 : 0) |
                                       (f.indirect ? 8 : 0);
            w.put(flags);
        }
        w.put(static_cast<std::int32_t>(d.preface_group_));
        w.put_count(labels.symbols_.size());
        for (const auto& [label, symbol] : labels.symbols_) {
            w.put(label);
            w.put_text(symbol);
        }
        return w.take();
    }

    static Result<DictionaryHalves> read(std::string_view table) {
        TableReader r(table);
        const auto magic = r.get<std::array<char, 8>>();
        // Tested before anything else is read, since the fields of another layout would be
        // misinterpreted.
        if (r.failed() || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0)
            return fail(Error::mxf_native("register table: not a table of this version"));
        auto d = std::make_shared<Dictionary>();
        d->namespaces_.resize(r.get_count(4));
        for (auto& ns : d->namespaces_) ns = r.get_text();
        d->types_.resize(r.get_count(30));
        for (TypeDef& t : d->types_) {
            t.kind = static_cast<TypeKind>(r.get<std::int32_t>());
            t.special = static_cast<SpecialType>(r.get<std::int32_t>());
            t.qname = r.get_text();
            // Tags are not stored but rebuilt from the name, so this must follow the read of
            // qname. For "r1:Name" it gives "<r1:Name>" and "</r1:Name>".
            t.tags = Tags(t.qname);
            t.ns = r.get<std::int32_t>();
            t.size = r.get<std::uint32_t>();
            t.is_signed = r.get<std::uint8_t>() != 0;
            t.base = r.get<std::int32_t>();
            t.facets.resize(r.get_count(41));
            for (Facet& f : t.facets) {
                f.qname = r.get_text();
                f.tags = Tags(f.qname);
                f.symbol = r.get_text();
                f.ns = r.get<std::int32_t>();
                f.type = r.get<std::int32_t>();
                f.value = r.get<std::int64_t>();
                const bool has_label = r.get<std::uint8_t>() != 0;
                const Ul label = r.get<Ul>();
                // The label's bytes are consumed either way; only the flag decides whether they
                // are kept.
                if (has_label) f.label = label;
                f.text = r.get_text();
            }
        }
        d->elements_.resize(r.get_count(16));
        for (ElementDef& e : d->elements_) {
            e.qname = r.get_text();
            e.tags = Tags(e.qname);
            e.symbol = r.get_text();
            e.type = r.get<std::int32_t>();
            e.ns = r.get<std::int32_t>();
        }
        // 24 is a group with empty names and no static tags: two text lengths, three integers and
        // the tag count, 4 bytes each.
        d->groups_.resize(r.get_count(24));
        for (GroupDef& g : d->groups_) {
            g.qname = r.get_text();
            g.tags = Tags(g.qname);
            g.symbol = r.get_text();
            g.ns = r.get<std::int32_t>();
            g.parent = r.get<std::int32_t>();
            g.unique_id = r.get<std::int32_t>();
            g.static_tags.resize(r.get_count(6));
            for (auto& [tag, element] : g.static_tags) {
                tag = r.get<std::uint16_t>();
                element = r.get<std::int32_t>();
            }
        }
        // The three indexes have the same shape, so reading them in another order than they were
        // written would not show up as a short read.
        get_index(r, d->element_by_label_);
        get_index(r, d->group_by_key_);
        get_index(r, d->type_by_label_);
        d->fixed_sizes_.resize(r.get_count(8));
        for (auto& size : d->fixed_sizes_) {
            const auto v = r.get<std::int64_t>();
            // A negative value leaves the optional empty.
            if (v >= 0) size = static_cast<std::size_t>(v);
        }
        d->forms_.resize(r.get_count(5));
        for (TypeForm& f : d->forms_) {
            f.resolved = r.get<std::int32_t>();
            const auto flags = r.get<std::uint8_t>();
            f.text = flags & 1;
            f.character_array = flags & 2;
            f.strong_items = flags & 4;
            f.indirect = flags & 8;
        }
        d->preface_group_ = r.get<std::int32_t>();
        auto labels = std::make_shared<LabelsRegister>();
        const std::size_t label_count = r.get_count(20);
        labels->symbols_.reserve(label_count);
        for (std::size_t i = 0; i < label_count && !r.failed(); ++i) {
            const Ul label = r.get<Ul>();
            labels->symbols_.try_emplace(label, r.get_text());
        }
        // Leftover bytes are refused as well as missing ones, because they mean that the counts
        // and the contents disagree.
        if (r.failed() || !r.at_end()) return fail(Error::mxf_native("register table: damaged or cut short"));
        if (!valid(*d)) return fail(Error::mxf_native("register table: an entry refers to none"));
        return DictionaryHalves{std::move(d), std::move(labels)};
    }

private:
    // Every index the table holds points at an entry it holds, so that a damaged table is
    // refused here instead of read out of bounds later.
    static bool valid(const Dictionary& d) {
        // Accepts 0 to n - 1, and -1 only where a reference may be missing: with n = 3, index 2
        // passes and 3 does not.
        const auto in = [](int i, std::size_t n, bool none_ok) {
            return (none_ok && i == -1) || (i >= 0 && static_cast<std::size_t>(i) < n);
        };
        const std::size_t types = d.types_.size(), elements = d.elements_.size(), groups = d.groups_.size(),
                          spaces = d.namespaces_.size();
        // Forms and fixed sizes run parallel to the types, one entry for each, and are looked up
        // by type index. The preface group has to exist.
        if (d.forms_.size() != types || d.fixed_sizes_.size() != types || !in(d.preface_group_, groups, false))
            return false;
        for (const TypeDef& t : d.types_) {
            if (!in(t.ns, spaces, false) || !in(t.base, types, true)) return false;
            for (const Facet& f : t.facets)
                if (!in(f.ns, spaces, false) || !in(f.type, types, true)) return false;
        }
        for (const TypeForm& f : d.forms_)
            if (!in(f.resolved, types, true)) return false;
        // Unlike a type's base or a facet's type, an element's type may not be -1.
        for (const ElementDef& e : d.elements_)
            if (!in(e.type, types, false) || !in(e.ns, spaces, false)) return false;
        for (const GroupDef& g : d.groups_) {
            if (!in(g.ns, spaces, false) || !in(g.parent, groups, true) || !in(g.unique_id, elements, true)) return false;
            for (const auto& [tag, element] : g.static_tags)
                if (!in(element, elements, false)) return false;
        }
        // Collects the verdict across all three walks; once false it stays false. The values
        // checked here are what the lookups return, and element(), group() and type() subscript
        // with them unchecked.
        bool ok = true;
        d.element_by_label_.for_each([&](const Ul&, int v) { ok = ok && in(v, elements, false); });
        d.group_by_key_.for_each([&](const Ul&, int v) { ok = ok && in(v, groups, false); });
        d.type_by_label_.for_each([&](const Ul&, int v) { ok = ok && in(v, types, false); });
        return ok;
    }
};

std::string write_dictionary_table(const Dictionary& dictionary, const LabelsRegister& labels) {
    return DictionaryTable::write(dictionary, labels);
}

Result<DictionaryHalves> read_dictionary_table(std::string_view table) { return DictionaryTable::read(table); }

}  // namespace vesk::regxml
