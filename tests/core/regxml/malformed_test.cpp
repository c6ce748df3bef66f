// Hand-made headers, broken in the ways damaged or hostile files are: each gives a clear error
// or a document without the broken part, quickly and without reading outside its input.
#include <gtest/gtest.h>

#include <functional>

#include "tests/core/regxml/regxml_test_support.h"

namespace vesk::regxml::test {
namespace {

using namespace std::string_literals;

// The sets refer to each other by instance ID: the Preface is uid(1) and owns the storage named by
// storage_ref. Properties in extra go after the two fixed ones.
std::string preface(const std::string& storage_ref, std::vector<Property> extra = {}) {
    std::vector<Property> p = {{tags::instance_uid, uid(1)}, {tags::content_storage, storage_ref}};
    p.insert(p.end(), extra.begin(), extra.end());
    return local_set(groups::preface, p);
}
// The default id 2 is the one that the cases pass to preface(), so the reference resolves. The 16
// is the size in bytes of one package reference.
std::string storage(const std::vector<std::string>& package_refs, int id = 2) {
    return local_set(groups::content_storage, {{tags::instance_uid, uid(id)}, {tags::packages, batch(package_refs, 16)}});
}
std::string material(int id, const std::u16string& name, std::vector<Property> extra = {}) {
    std::vector<Property> p = {{tags::instance_uid, uid(id)}, {tags::package_name, utf16(name)}};
    p.insert(p.end(), extra.begin(), extra.end());
    return local_set(groups::material_package, p);
}
// The complete chain of ownership: Preface 1 owns storage 2, which lists package 3, named Clip1.
std::string valid_sets() { return preface(uid(2)) + storage({uid(3)}) + material(3, u"Clip1"); }
std::string valid() { return mxf({valid_sets()}); }
// A valid header followed, inside HeaderByteCount, by `tail`.
std::string valid_then(const std::string& tail) { return mxf({valid_sets() + tail}); }
// A bare key without length or value, so that a case can append a length field of its own.
const std::string kMaterialKey = bytes(ul("060e2b34.02530101.0d010101.01013600"));

std::vector<std::string> package_names(const Converted& c) {
    std::vector<std::string> names;
    for (pugi::xml_node p : find_all(c.doc, "MaterialPackage")) names.push_back(child_text(p, "PackageName"));
    return names;
}

struct Case {
    const char* name;
    // Called inside the test body, so a large input is built only when its case runs.
    std::function<std::string()> input;
    const char* error;  // expected error text (substring); null when a document is expected
    // Runs only when a document is expected, after the test has checked that it is well-formed;
    // may be null.
    std::function<void(const Converted&)> check;
};

// A chain of n Sequences, each owning the next through ComponentObjects.
std::string sequence_chain(int n) {
    std::string sets;
    for (int i = 0; i < n; ++i) {
        std::vector<Property> p = {{tags::instance_uid, uid(100 + i)}};
        if (i + 1 < n) p.push_back({tags::component_objects, batch({uid(101 + i)}, 16)});
        sets += local_set(groups::sequence, p);
    }
    return sets;
}

const Case kCases[] = {
    {"valid header", [] { return valid(); }, nullptr,
     [](const Converted& c) { EXPECT_EQ(package_names(c), std::vector<std::string>{"Clip1"}); }},
    {"empty input", [] { return ""s; }, "not an MXF file", nullptr},
    {"not MXF", [] { return std::string(200000, 'x'); }, "no partition pack in the first 64 KiB", nullptr},
    {"run-in before the partition pack", [] { return mxf({valid_sets()}, {.run_in = std::string(30000, '\x7f')}); },
     nullptr, [](const Converted& c) { EXPECT_EQ(package_names(c), std::vector<std::string>{"Clip1"}); }},
    {"run-in longer than 64 KiB", [] { return mxf({valid_sets()}, {.run_in = std::string(70000, '\x7f')}); },
     "no partition pack", nullptr},
    {"truncated partition pack", [] { return valid().substr(0, 60); }, "truncated header partition pack", nullptr},
    {"partition pack too short to hold its fields",
     [] { return klv(ul("060e2b34.02050101.0d010201.01020400"), std::string(20, '\0')); }, "malformed header partition pack",
     nullptr},
    {"body partition first", [] { return klv(ul("060e2b34.02050101.0d010201.01030400"), std::string(100, '\0')); },
     "no header partition", nullptr},
    {"no primer", [] { return mxf({valid_sets()}, {.primer = false}); }, "without a primer pack", nullptr},
    {"only a partition pack", [] { return mxf({}, {.primer = false}); }, "without a primer pack", nullptr},
    {"no Preface", [] { return mxf({storage({uid(3)}) + material(3, u"Clip1")}); }, "no Preface", nullptr},
    {"set length past the end of the file",
     [] {
         // The last set claims far more bytes than the file has.
         std::string tail = local_set(groups::material_package, {{tags::instance_uid, uid(9)}});
         // The five bytes after the 16-byte key are replaced by a BER length: 84 announces four
         // bytes, 00 10 00 00, which is 1,048,576. That stays under the 64 MiB limit, so the end
         // of the file is what stops the reading.
         return valid_then(tail.substr(0, 16) + "\x84\x00\x10\x00\x00"s + tail.substr(21));
     },
     "runs past the end of the file", nullptr},
    {"set length beyond the 64 MiB limit",
     [] { return valid_then(kMaterialKey + "\x88\x7f\xff\xff\xff\xff\xff\xff\xff"s); },
     "exceeds the 64 MiB limit", nullptr},
    {"indefinite BER length",
     [] { return valid_then(kMaterialKey + "\x80"s); }, "unsupported BER length", nullptr},
    {"BER length of more than 8 bytes",
     [] { return valid_then(kMaterialKey + "\x89"s + std::string(9, '\1')); },
     "unsupported BER length", nullptr},
    {"truncated key", [] { return mxf({valid_sets()}, {.header_byte_count = 0, .after_header = "\x06\x0e\x2b"s}); }, "truncated KLV key", nullptr},
    {"absurd HeaderByteCount", [] { return mxf({valid_sets()}, {.header_byte_count = 1ull << 62}); },
     "exceeds the 64 MiB limit", nullptr},
    {"HeaderByteCount zero: read up to the essence",
     [] {
         return mxf({valid_sets()},
                    {.header_byte_count = 0,
                     .after_header = klv(ul("060e2b34.01020101.0d010301.15010500"), std::string(1000, '\xee'))});
     },
     nullptr, [](const Converted& c) { EXPECT_EQ(package_names(c), std::vector<std::string>{"Clip1"}); }},
    {"sets after HeaderByteCount are not read",
     [] {
         std::string header = valid_sets();
         std::string extra = material(4, u"Late");
         return mxf({header}, {.after_header = extra});
     },
     nullptr, [](const Converted& c) { EXPECT_EQ(package_names(c), std::vector<std::string>{"Clip1"}); }},
    {"strong reference cycle",
     [] {
         // The storage's package list holds the storage itself and the Preface.
         return mxf({preface(uid(2)) + storage({uid(2), uid(1), uid(3)}) + material(3, u"Clip1")});
     },
     nullptr,
     [](const Converted& c) {
         // The storage and the Preface are each written once: a reference back to an object
         // already being written is dropped, and the list goes on to Clip1.
         EXPECT_EQ(find_all(c.doc, "ContentStorage").size(), 1u);
         EXPECT_EQ(find_all(c.doc, "Preface").size(), 1u);
         EXPECT_EQ(package_names(c), std::vector<std::string>{"Clip1"});
     }},
    {"object owned twice",
     [] { return mxf({preface(uid(2)) + storage({uid(3), uid(3)}) + material(3, u"Clip1")}); }, nullptr,
     [](const Converted& c) { EXPECT_EQ(package_names(c), std::vector<std::string>{"Clip1"}); }},
    {"dangling strong reference", [] { return mxf({preface(uid(2)) + storage({uid(77), uid(3)}) + material(3, u"Clip1")}); },
     nullptr, [](const Converted& c) { EXPECT_EQ(package_names(c), std::vector<std::string>{"Clip1"}); }},
    {"nesting deeper than any real file",
     [] {
         std::string seq_ref = batch({uid(100)}, 16);
         // The package owns Sequence 100, the head of a chain of 5000, so each further level of
         // nesting comes from one more owned object.
         return mxf({preface(uid(2)) + storage({uid(3)}) +
                     material(3, u"Clip1", {{tags::component_objects, seq_ref}}) + sequence_chain(5000)});
     },
     nullptr,
     [](const Converted& c) {
         EXPECT_EQ(package_names(c), std::vector<std::string>{"Clip1"});
         // Nesting is cut at a limit and the rest left out, instead of following all 5000 levels
         // or refusing the document.
         EXPECT_LE(depth(c.doc), 70);
         // The lower bound shows that the chain was followed and not dropped whole.
         EXPECT_GT(find_all(c.doc, "Sequence").size(), 20u);
     }},
    {"huge array count",
     [] {
         // An array starts with its item count and item size. This one claims 4,294,967,295 items
         // of 16 bytes, about 64 GiB, and holds one, so the claim must be checked before memory is
         // reserved or items are read.
         std::string bomb = be32(0xffffffffu) + be32(16) + uid(3);
         return mxf({preface(uid(2)) +
                     local_set(groups::content_storage, {{tags::instance_uid, uid(2)}, {tags::packages, bomb}}) +
                     material(3, u"Clip1")});
     },
     nullptr,
     [](const Converted& c) {
         EXPECT_TRUE(find(c.doc, "ContentStorage"));
         EXPECT_FALSE(find(c.doc, "Packages"));
     }},
    {"array of zero-sized items",
     [] {
         // With item size 0, count times size is 0 and fits into any value, so a check of the
         // total alone would let four billion empty items through.
         std::string bomb = be32(0xffffffffu) + be32(0);
         return mxf({preface(uid(2)) +
                     local_set(groups::content_storage, {{tags::instance_uid, uid(2)}, {tags::packages, bomb}})});
     },
     nullptr, [](const Converted& c) { EXPECT_FALSE(find(c.doc, "Packages")); }},
    {"property running past its set",
     [] {
         std::string s = material(3, u"Clip1");
         // Cut the set's value inside PackageName while the declared lengths stay.
         std::string value = s.substr(21);
         value = value.substr(0, value.size() - 4);
         // The set's length is written anew for the shorter value, so the set itself fits and only
         // the property inside claims too much.
         return mxf({preface(uid(2)) + storage({uid(3)}) + bytes(ul("060e2b34.02530101.0d010101.01013600")) +
                     ber(value.size()) + value});
     },
     nullptr,
     [](const Converted& c) {
         ASSERT_TRUE(find(c.doc, "MaterialPackage"));
         EXPECT_FALSE(find(c.doc, "PackageName"));
     }},
    {"document that would grow past its limit",
     [] {
         // 1.3 MB of one-byte array items, each written as its own element.
         std::vector<Property> p = {{tags::instance_uid, uid(2)}};
         // Each value is 65,008 bytes, which still fits a two-byte property length. The 20 give
         // 1,300,000 elements, and at 52 bytes apiece these already pass 64 MiB (67,108,864
         // bytes).
         for (int i = 0; i < 20; ++i) p.push_back({0x8010, be32(65000) + be32(1) + std::string(65000, '\1')});
         // Tags from 8000 hex up have no fixed meaning in MXF, so this one is paired with its
         // label.
         return mxf({preface(uid(2)) + local_set(groups::content_storage, p)}, {},
                    {{0x8010, "060e2b34.01010105.04020501.02000000"}});  // ChannelStatusMode
     },
     "RegXML document exceeds 64 MiB", nullptr},
    {"value of the wrong size is left out",
     [] {
         // The three bytes are the year 2024 (07e8) and month 3; an MXF timestamp takes eight.
         return mxf({preface(uid(2), {{tags::file_last_modified, "\x07\xe8\x03"s}}) + storage({uid(3)}) +
                     material(3, u"Clip1")});
     },
     nullptr,
     [](const Converted& c) {
         EXPECT_FALSE(find(c.doc, "FileLastModified"));
         EXPECT_EQ(package_names(c), std::vector<std::string>{"Clip1"});
     }},
};

class RegxmlMalformed : public ::testing::TestWithParam<Case> {};

TEST_P(RegxmlMalformed, ErrorOrPartialDocument) {
    const Case& tc = GetParam();
    std::string input = tc.input();
    Converted c;
    convert_bytes(input, c);
    if (tc.error) {
        ASSERT_FALSE(c.ok) << "expected an error, got:\n" << c.xml;
        EXPECT_NE(c.error.find(tc.error), std::string::npos) << c.error;
        // A failed conversion must not leave part of a document behind.
        EXPECT_TRUE(c.xml.empty());
    } else {
        ASSERT_TRUE(c.ok) << c.error;
        // Both assertions stop the test here, because the checks below read the parsed document.
        ASSERT_TRUE(c.well_formed) << c.xml;
        EXPECT_EQ(local(c.doc.document_element()), "Preface");
        if (tc.check) tc.check(c);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RegxmlMalformed, ::testing::ValuesIn(kCases), [](const auto& test_info) {
    std::string n;
    // GoogleTest allows only letters, digits and underscores in these names, so "not MXF" becomes
    // not_MXF. Two case names that differ only in punctuation would collide. The cast is needed
    // since isalnum is undefined for negative char values.
    for (const char* p = test_info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// Every prefix of a valid header is either an error or a well-formed document.
TEST(RegxmlMalformedPrefixes, EveryTruncationIsHandled) {
    std::string full = valid();
    for (std::size_t n = 0; n < full.size(); ++n) {
        Converted c;
        convert_bytes(std::string_view(full).substr(0, n), c);
        if (c.ok) EXPECT_TRUE(c.well_formed) << n;
        else EXPECT_FALSE(c.error.empty()) << n;
    }
}

}  // namespace
}  // namespace vesk::regxml::test
