/*
 * Converts MXF bytes or files to RegXML, parses the result with pugixml and offers searches that
 * ignore namespace prefixes. The dictionary and labels are built from the embedded registers on
 * first use and shared by later callers. The second half assembles MXF headers from the inside
 * out: big-endian integers and labels go into batches and local sets, these into KLV packets, and
 * mxf() puts a partition pack and a primer before them. The byte builders do no checking of sizes,
 * so a test can also describe malformed input.
 */
#include "tests/core/regxml/regxml_test_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "core/mxf/regxml/embedded_registers.h"

namespace vesk::regxml::test {

const Dictionary& dictionary() {
    // Built once, on the first call. If the build throws, the static stays uninitialised and the
    // next call tries again, so each test that needs it reports the error.
    static const std::shared_ptr<const Dictionary> d = [] {
        auto built = build_dictionary(embedded_register(Register::Elements), embedded_register(Register::Groups),
                                      embedded_register(Register::Types));
        if (!built) throw std::runtime_error(built.error().display());
        return *built;
    }();
    return *d;
}

const LabelsRegister& labels() {
    static const std::shared_ptr<const LabelsRegister> l = [] {
        auto built = build_labels(embedded_register(Register::Labels));
        if (!built) throw std::runtime_error(built.error().display());
        return *built;
    }();
    return *l;
}

namespace {
// Keeps a failed conversion apart from output that is not well-formed XML: the first sets error
// and leaves doc unparsed, the second leaves ok true and well_formed false.
void finish(Result<void> result, Converted& into) {
    into.ok = result.has_value();
    if (!into.ok) {
        into.error = result.error().payload();
        return;
    }
    // load_buffer parses a copy of its own, so xml stays intact for failure messages.
    into.well_formed = static_cast<bool>(into.doc.load_buffer(into.xml.data(), into.xml.size()));
}
}  // namespace

void convert_bytes(std::string_view data, Converted& into) {
    MemoryReader reader(data);
    finish(write_regxml(reader, dictionary(), into.xml), into);
}

// Throws when the file cannot be opened, which separates a test setup problem from a conversion
// error stored in the result.
void convert_file(const std::filesystem::path& file, Converted& into) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open " + file.string());
    FdReader reader(fd);
    auto result = write_regxml(reader, dictionary(), into.xml);
    ::close(fd);
    finish(std::move(result), into);
}

std::string_view local(pugi::xml_node n) {
    std::string_view name = n.name();
    auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node find(pugi::xml_node from, std::string_view name) {
    // find_node goes depth first and does not test the starting node itself. On a null node it
    // returns null, so searches can be chained and checked once at the end.
    return from.find_node([&](pugi::xml_node n) { return n.type() == pugi::node_element && local(n) == name; });
}

std::vector<pugi::xml_node> find_all(pugi::xml_node from, std::string_view name) {
    struct Walker : pugi::xml_tree_walker {
        std::string_view name;
        std::vector<pugi::xml_node> found;
        bool for_each(pugi::xml_node& n) override {
            if (n.type() == pugi::node_element && local(n) == name) found.push_back(n);
            // Returning false would end the traversal at the first match.
            return true;
        }
    } w;
    w.name = name;
    from.traverse(w);
    return w.found;
}

std::string child_text(pugi::xml_node n, std::string_view name) {
    // Looks at direct children only, so a value of the same name deeper down is not picked up. An
    // absent child and an empty one both give "".
    for (pugi::xml_node c : n.children())
        if (c.type() == pugi::node_element && local(c) == name) return c.text().get();
    return "";
}

int depth(pugi::xml_node n) {
    struct Walker : pugi::xml_tree_walker {
        int deepest = 0;
        bool for_each(pugi::xml_node&) override {
            // The walker counts direct children of n as depth 0, and text nodes count as well: for
            // <a><b>x</b></a> the result from a is 1. A node without children also gives 0.
            deepest = std::max(deepest, pugi::xml_tree_walker::depth());
            return true;
        }
    } w;
    n.traverse(w);
    return w.deepest;
}

Ul ul(std::string_view text) {
    // Takes the bare groups and adds the URN prefix itself. A mistyped label throws here instead
    // of surfacing later as a puzzling conversion result.
    auto parsed = parse_ul_urn(std::string("urn:smpte:ul:") + std::string(text));
    if (!parsed) throw std::runtime_error("bad label in test: " + std::string(text));
    return *parsed;
}

std::string bytes(const Ul& u) { return std::string(reinterpret_cast<const char*>(u.data()), 16); }

// The braces build a string of exactly two characters, so zero bytes are kept: 0x0102 becomes 01
// 02 and 1 becomes 00 01.
std::string be16(std::uint16_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string be32(std::uint32_t v) { return be16(static_cast<std::uint16_t>(v >> 16)) + be16(static_cast<std::uint16_t>(v)); }
std::string be64(std::uint64_t v) { return be32(static_cast<std::uint32_t>(v >> 32)) + be32(static_cast<std::uint32_t>(v)); }

// Twelve fixed bytes and n in four big-endian ones make 16, so different numbers give different
// identifiers and the same number can serve as set identity and as reference.
std::string uid(int n) {
    std::string u = "\x11\x22\x33\x44\x55\x66\x47\x88\x99\xaa\xbb\xcc";
    return u + be32(static_cast<std::uint32_t>(n));
}

std::string utf16(std::u16string_view s) {
    std::string out;
    for (char16_t c : s) out += be16(static_cast<std::uint16_t>(c));
    return out;
}

// Count, item size, then the items. item_size is written as given and not compared with the items:
// batch({uid(3)}, 16) is 8 + 16 = 24 bytes.
std::string batch(const std::vector<std::string>& items, std::uint32_t item_size) {
    std::string out = be32(static_cast<std::uint32_t>(items.size())) + be32(item_size);
    for (const auto& i : items) out += i;
    return out;
}

// 0x84 announces four length bytes, so 24 is written as 84 00 00 00 18. Lengths beyond 32 bits are
// cut.
std::string ber(std::uint64_t length) { return "\x84" + be32(static_cast<std::uint32_t>(length)); }

std::string klv(const Ul& key, std::string_view value) { return bytes(key) + ber(value.size()) + std::string(value); }

std::string local_set(std::string_view group, const std::vector<Property>& properties) {
    Ul key = ul(group);
    // Byte 5 of the register form is 7f, a placeholder for the coding. 0x53 stands for a local set
    // with two-byte tags and two-byte lengths, which is how the loop below writes it.
    key[5] = 0x53;
    std::string value;
    // The length field has 16 bits, so a property value must stay below 65536 bytes.
    for (const auto& p : properties) value += be16(p.tag) + be16(static_cast<std::uint16_t>(p.value.size())) + p.value;
    return klv(key, value);
}

std::string mxf(const std::vector<std::string>& sets, const MxfOptions& options,
                const std::vector<std::pair<std::uint16_t, std::string>>& extra_primer) {
    static const std::pair<std::uint16_t, std::string_view> standard[] = {
        {tags::instance_uid, "060e2b34.01010101.01011502.00000000"},
        {tags::content_storage, "060e2b34.01010102.06010104.02010000"},
        {tags::operational_pattern, "060e2b34.01010105.01020203.00000000"},
        {tags::file_last_modified, "060e2b34.01010102.07020110.02040000"},
        {tags::packages, "060e2b34.01010102.06010104.05010000"},
        {tags::package_id, "060e2b34.01010101.01011510.00000000"},
        {tags::package_name, "060e2b34.01010101.01030302.01000000"},
        {tags::component_objects, "060e2b34.01010102.06010104.06090000"},
        {tags::component_length, "060e2b34.01010102.07020201.01030000"},
        {tags::start_timecode, "060e2b34.01010102.07020103.01050000"},
        {tags::frames_per_second, "060e2b34.01010102.04040101.02060000"},
        {tags::drop_frame, "060e2b34.01010101.04040101.05000000"},
        {tags::sample_rate, "060e2b34.01010101.04060101.00000000"},
        {tags::frame_layout, "060e2b34.01010101.04010301.04000000"},
        {tags::picture_compression, "060e2b34.01010102.04010601.00000000"},
        {tags::essence_description, "060e2b34.01010102.06010104.02030000"},
    };
    std::vector<std::string> entries;
    // Two bytes of tag and 16 of label make the 18-byte item size given to batch() below.
    for (const auto& [tag, label] : standard) entries.push_back(be16(tag) + bytes(ul(label)));
    for (const auto& [tag, label] : extra_primer) entries.push_back(be16(tag) + bytes(ul(label)));
    std::string metadata;
    if (options.primer) metadata += klv(ul("060e2b34.02050101.0d010201.01050100"), batch(entries, 18));
    // Fill between the sets, as writers put it.
    std::string fill = klv(ul("060e2b34.01010102.03010210.01000000"), std::string(7, '\0'));
    for (const auto& s : sets) metadata += s + fill;

    // The partition pack fields in order: version 1.3, alignment 1, three partition offsets,
    // header byte count, index byte count and stream, body offset, body stream, operational
    // pattern and an empty list of essence containers. The header byte count covers the primer,
    // the sets and their fill but not the fill right after the pack; header_byte_count overrides
    // it with any other number.
    std::string pack = be16(1) + be16(3) + be32(1) + be64(0) + be64(0) + be64(0) +
                       be64(options.header_byte_count.value_or(metadata.size())) + be64(0) + be32(0) + be64(0) +
                       be32(1) + bytes(ul("060e2b34.04010102.0d010201.10030000")) + batch({}, 16);
    return options.run_in + klv(ul("060e2b34.02050101.0d010201.01020400"), pack) + fill + metadata +
           options.after_header;
}

}  // namespace vesk::regxml::test
