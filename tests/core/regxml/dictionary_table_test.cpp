// The dictionary table the build makes of the registers must read back to the dictionary the
// register XML gives: every registered label, element, group and type looked up the same, every
// fixture's header written to the same RegXML text, also when damaged; and a table that is cut
// short or damaged is refused with a clear text instead of being read.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <fstream>
#include <iterator>
#include <random>

#include "core/mxf/regxml/dictionary_table.h"
#include "core/mxf/regxml/embedded_registers.h"
#include "core/mxf/regxml/klv.h"
#include "core/mxf/regxml/regxml_writer.h"
#include "tests/core/regxml/regxml_test_support.h"
#include "tests/support/test_support.h"

namespace vesk::regxml::test {
namespace {

// The table is read once, on first use, and shared by the tests for the life of the process. An
// unreadable table throws, which GoogleTest reports as a failure of the calling test with the
// reader's message; the static then stays uninitialised and the next call tries again.
const DictionaryHalves& from_table() {
    static const DictionaryHalves halves = [] {
        auto read = read_dictionary_table(embedded_register_table());
        if (!read) throw std::runtime_error(read.error().display());
        return *read;
    }();
    return halves;
}

// Every Entry's UL of a register, as written there.
std::vector<std::string> register_labels(Register which) {
    // The document lives only in this function, so the labels are returned as string copies.
    // Entries without a UL are left out.
    pugi::xml_document doc;
    const std::string_view text = embedded_register(which);
    EXPECT_TRUE(doc.load_buffer(text.data(), text.size()));
    std::vector<std::string> labels;
    for (pugi::xml_node entry : find_all(doc, "Entry"))
        if (pugi::xml_node ul = find(entry, "UL")) labels.emplace_back(ul.child_value());
    return labels;
}

// The two dictionaries must agree on indexes as well as content: an index found in one is used to
// read the other, and links such as type, parent and base are compared as plain numbers. The
// counts are therefore asserted first.
TEST(DictionaryTable, EveryRegisteredEntryIsLookedUpAlike) {
    const Dictionary& xml = dictionary();
    const Dictionary& table = *from_table().dictionary;
    ASSERT_EQ(table.element_count(), xml.element_count());
    ASSERT_EQ(table.type_count(), xml.type_count());
    EXPECT_EQ(table.namespaces(), xml.namespaces());
    EXPECT_EQ(table.preface_group(), xml.preface_group());
    std::size_t looked_up = 0;
    for (Register which : {Register::Elements, Register::Groups, Register::Types}) {
        for (const std::string& text : register_labels(which)) {
            const auto ul = parse_ul_urn(text);
            // Labels that don't parse as a UL are skipped; the count checked after the loop makes
            // sure this does not skip nearly everything.
            if (!ul) continue;
            ++looked_up;
            // Each UL is looked up in all three indexes, not only that of its own register, so
            // both sides must also agree on where it is not found, which is a negative index.
            const int e = xml.element_index(*ul), g = xml.group_index(*ul), t = xml.type_index(*ul);
            ASSERT_EQ(table.element_index(*ul), e) << text;
            ASSERT_EQ(table.group_index(*ul), g) << text;
            ASSERT_EQ(table.type_index(*ul), t) << text;
            if (e >= 0) {
                EXPECT_EQ(table.element(e).qname, xml.element(e).qname);
                EXPECT_EQ(table.element(e).tags.open(), xml.element(e).tags.open());
                EXPECT_EQ(table.element(e).type, xml.element(e).type);
            }
            if (g >= 0) {
                EXPECT_EQ(table.group(g).tags.close(), xml.group(g).tags.close());
                EXPECT_EQ(table.group(g).parent, xml.group(g).parent);
                EXPECT_EQ(table.group(g).static_tags, xml.group(g).static_tags);
                EXPECT_EQ(table.unique_id_element(g), xml.unique_id_element(g));
            }
        }
    }
    EXPECT_GT(looked_up, 3000u);
    // Types are walked by index rather than by label, so a type is compared even if no label led
    // to it above.
    for (int t = 0; t < static_cast<int>(xml.type_count()); ++t) {
        const TypeDef &a = table.type(t), &b = xml.type(t);
        ASSERT_EQ(a.qname, b.qname);
        EXPECT_EQ(a.kind, b.kind) << a.qname;
        EXPECT_EQ(a.special, b.special) << a.qname;
        EXPECT_EQ(a.base, b.base) << a.qname;
        EXPECT_EQ(a.size, b.size) << a.qname;
        EXPECT_EQ(table.fixed_size(t), xml.fixed_size(t)) << a.qname;
        EXPECT_EQ(table.form(t).resolved, xml.form(t).resolved) << a.qname;
        EXPECT_EQ(table.form(t).text, xml.form(t).text) << a.qname;
        // Asserted because the loop below indexes both facet lists with the same f.
        ASSERT_EQ(a.facets.size(), b.facets.size()) << a.qname;
        for (std::size_t f = 0; f < a.facets.size(); ++f) {
            EXPECT_EQ(a.facets[f].tags.open(), b.facets[f].tags.open());
            EXPECT_EQ(a.facets[f].value, b.facets[f].value);
            EXPECT_EQ(a.facets[f].label, b.facets[f].label);
            EXPECT_EQ(a.facets[f].type, b.facets[f].type);
        }
    }
    const LabelsRegister& table_labels = *from_table().labels;
    EXPECT_EQ(table_labels.size(), labels().size());
    // Equal sizes alone would not show a symbol attached to the wrong label, so each label is
    // looked up in both.
    for (const std::string& text : register_labels(Register::Labels))
        EXPECT_EQ(label_symbol(table_labels, text), label_symbol(labels(), text)) << text;
}

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Damaged input need not be written successfully; it only has to give the same outcome and the
// same text from both dictionaries.
TEST(DictionaryTable, HeadersAreWrittenAlikeDamagedOrNot) {
    // The fixed seed repeats the same sequence of numbers on each run. One generator serves all
    // files, so the damage to a file also depends on the files visited before it.
    std::mt19937 random(20261231);
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(vesk::test::fixtures_dir())) {
        if (!entry.is_regular_file() || entry.path().extension() != ".mxf") continue;
        const std::string original = read_bytes(entry.path());
        ++files;
        // Round 0 uses the file as it is. Each later round starts from the original again and
        // overwrites three bytes within the first 8192, or within the whole file if it is shorter.
        for (int round = 0; round < 20; ++round) {
            std::string bytes = original;
            if (round > 0)
                for (int e = 0; e < 3; ++e) bytes[random() % std::min<std::size_t>(bytes.size(), 8192)] = static_cast<char>(random());
            std::string a, b;
            MemoryReader ra(bytes), rb(bytes);
            const auto wa = write_regxml(ra, dictionary(), a);
            const auto wb = write_regxml(rb, *from_table().dictionary, b);
            ASSERT_EQ(wa.has_value(), wb.has_value()) << entry.path();
            // The text is compared even if both writes failed, so what was written up to the error
            // must match too.
            EXPECT_EQ(a, b) << entry.path() << " round " << round;
        }
    }
    // Without this the test would pass on a missing or emptied set of fixtures.
    EXPECT_GE(files, 20u);
}

TEST(DictionaryTable, DamagedTablesAreRefused) {
    const std::string table(embedded_register_table());
    // Empty, cut inside the opening bytes, a wrong start of the same length (nine characters
    // replace nine), cut in half, one byte short and one byte too long.
    std::vector<std::string> damaged = {"", table.substr(0, 7), "NOTATABLE" + table.substr(9),
                                        table.substr(0, table.size() / 2), table.substr(0, table.size() - 1),
                                        table + "x"};
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        // Four single-bit flips on a new copy. The offset runs from 8 to the last byte, so the
        // first eight bytes stay intact and the reader gets past them to the contents.
        std::string t = table;
        // Counts and indexes sit all through the table: flipped bytes anywhere.
        for (int e = 0; e < 4; ++e) t[8 + random() % (t.size() - 8)] ^= static_cast<char>(1 << (random() % 8));
        damaged.push_back(std::move(t));
    }
    std::size_t refused = 0;
    for (const std::string& t : damaged) {
        const auto read = read_dictionary_table(t);
        if (read) continue;  // a flip in a text may leave a table that reads
        ++refused;
        EXPECT_TRUE(read.error().payload().starts_with("register table: ")) << read.error().payload();
    }
    // Six is the number of damaged tables made by hand; flipped tables that are refused add to the
    // count.
    EXPECT_GE(refused, 6u);
}

}  // namespace
}  // namespace vesk::regxml::test
