/*
 * Builds small RegXML documents as strings, hands them to parse_regxml together with a file size,
 * and compares single fields of the resulting MxfMetadata. Tests that need a full OP-Atom header
 * go through clip(), the others put packages together themselves, and parse_ok() turns the result
 * into plain metadata for the comparisons. The file size stands for the essence bytes, so bit
 * rates, and the DNxHD classes worked out from them, follow from size and duration without a media
 * file. Most tests are tables of cases whose label or description is streamed into the failure
 * message. The last tests cover input that must be refused and element names with prefixes.
 */
#include <gtest/gtest.h>

#include "core/mxf/parser.h"
#include "tests/core/mxf/regxml_builder.h"

namespace vesk {
namespace {

using namespace vesk::test;
using Props = std::vector<std::pair<std::string, std::string>>;

// The two ids link packages to each other: a SourceClip naming file_id points at the package that
// carries the picture or sound descriptor, one naming tape_id at a package with a TapeDescriptor.
// They must stay different, because the identifier test tells the two packages apart by them.
const std::string file_id = umid("0000f11e");
const std::string tape_id = umid("000007a9");

// A complete OP-Atom header: a material package referring to one file package whose essence
// descriptor has the given properties.
std::string clip(const std::string& descriptor_kind, const Props& descriptor_props,
                 const std::string& material_tracks = track("25/1", source_clip(file_id))) {
    // Both packages are called Clip1, so the joined package name collapses to one and the
    // descriptor and tracks are what varies between callers. Passing an empty string for the
    // tracks removes the track route to a duration. The default track is built anew for each call
    // that leaves the argument out.
    return document(op_atom,
                    package("MaterialPackage",
                            properties({{"PackageID", umid("0000aaaa")}, {"PackageName", "Clip1"}}),
                            material_tracks) +
                        package("SourcePackage",
                                properties({{"PackageID", file_id}, {"PackageName", "Clip1"}}) +
                                    descriptor(descriptor_kind, descriptor_props)));
}

// The default size of 1000 bytes is 8000 bits, which gives easy numbers: over one second it is
// 8000 bit/s.
MxfMetadata parse_ok(const std::string& xml, std::uint64_t size = 1000) {
    auto parsed = parse_regxml(xml, size);
    // EXPECT rather than ASSERT, because gtest's fatal assertions work just in functions returning
    // void. The streamed message is evaluated on failure alone, so error() is not touched when
    // parsing succeeded.
    EXPECT_TRUE(parsed) << parsed.error().display() << "\n" << xml;
    // After a failed parse the caller gets empty metadata and its comparisons still run, so one
    // broken document can report several failures; the first one, with the XML, is the one to
    // read.
    return parsed ? *parsed : MxfMetadata{};
}

// ---- operational pattern ----------------------------------------------------------------

TEST(ParseRegxml, OperationalPatternFromTheLabelGroups) {
    struct Case {
        std::string label, expected;
    };
    // The cases append the last group of the label. A first byte of 10 gives OP-Atom whatever
    // follows in the cases here. A first byte of 01 means OP1, and the second byte picks the
    // letter: 01 is a, 02 is b, 03 is c, while 04 has no letter and stays plain OP1. A label cut
    // short, or text that is no label, gives Unknown and does not fail the parse.
    const std::string base = "urn:smpte:ul:060e2b34.04010101.0d010201.";
    for (const auto& c : {Case{base + "10000000", "OP-Atom"}, Case{base + "10030000", "OP-Atom"},
                          Case{base + "01010900", "OP1a"}, Case{base + "01020100", "OP1b"},
                          Case{base + "01030000", "OP1c"}, Case{base + "01040000", "OP1"},
                          // Neither atom nor OP1: the Labels register decides; a NODE label is
                          // not an entry, so it is unknown.
                          Case{base + "02010000", "Unknown"},
                          Case{"urn:smpte:ul:060e2b34.04010101.0d010201.10", "Unknown"},
                          Case{"OP-Atom", "Unknown"}}) {
        const std::string xml = document(c.label, package("MaterialPackage", element("PackageName", "P")));
        EXPECT_EQ(parse_ok(xml).operational_pattern, c.expected) << c.label;
    }
    // An empty label is kept apart from an unrecognised one: the field stays an empty string and
    // does not become Unknown.
    EXPECT_EQ(parse_ok(document("", package("MaterialPackage", element("PackageName", "P")))).operational_pattern, "");
}

// ---- package walk -----------------------------------------------------------------------

TEST(ParseRegxml, PackageNamesAreDistinctAndInDocumentOrder) {
    struct Case {
        std::string material_name, file_name, expected;
    };
    // Names are trimmed before they are compared, so "  Clip1 " and "Clip1" count as one name and
    // the result holds the trimmed form. A name of spaces alone is treated like a missing one and
    // leaves no stray separator: "   " with "Cam A" gives "Cam A".
    for (const auto& c : {Case{"Clip1", "", "Clip1"}, Case{"Clip1", "Clip1", "Clip1"},
                          Case{"Clip1", "Cam A", "Clip1 / Cam A"}, Case{"", "Cam A", "Cam A"},
                          Case{"  Clip1 ", "Clip1", "Clip1"}, Case{"   ", "Cam A", "Cam A"}}) {
        // An empty string in the table leaves the PackageName element out altogether, while the
        // case with three spaces writes an element with blank content. Both roads must lead to the
        // same result.
        const std::string xml = document(
            op_atom, package("MaterialPackage", c.material_name.empty() ? "" : element("PackageName", c.material_name)) +
                         package("SourcePackage", (c.file_name.empty() ? "" : element("PackageName", c.file_name)) +
                                                      descriptor("CDCIDescriptor", {})));
        EXPECT_EQ(parse_ok(xml).package_name, c.expected) << c.material_name << "|" << c.file_name;
    }
}

TEST(ParseRegxml, ClipNameLeadsAndTapeAndImportSourcesAreLeftOut) {
    // An empty descriptor_kind builds a package without any essence description, which differs
    // from one with an unsuitable descriptor: the first still counts towards the name, a tape or
    // import source does not.
    const auto named = [](const std::string& kind, const std::string& name, const std::string& descriptor_kind) {
        return package(kind, element("PackageName", name) +
                                 (descriptor_kind.empty() ? "" : descriptor(descriptor_kind, {})));
    };
    const std::string material = named("MaterialPackage", "Clip1", "");
    const std::string file = named("SourcePackage", "Cam A", "CDCIDescriptor");
    struct Case {
        const char* what;
        std::string packages, expected;
    };
    // The order of the result is not simply that of the document. With the file package written
    // first, the material package's Clip1 still leads and Cam A follows. In the import case the
    // .PHYS name is dropped and the two remaining names are equal, so one is left. The last case
    // shows the fallback: the tape's name is used once no other package has one.
    for (const auto& c : {
             Case{"file package first", file + material, "Clip1 / Cam A"},
             // A Media Composer import: the physical source names the imported file.
             Case{"import",
                  named("SourcePackage", "1920x1080-red.tif.PHYS", "ImportDescriptor") +
                      named("MaterialPackage", "1920x1080-red.tif", "") +
                      named("SourcePackage", "1920x1080-red.tif", "CDCIDescriptor"),
                  "1920x1080-red.tif"},
             Case{"tape", material + named("SourcePackage", "A001", "TapeDescriptor") + file, "Clip1 / Cam A"},
             Case{"source package without a description", named("SourcePackage", "Reel 2", "") + material,
                  "Clip1 / Reel 2"},
             // A name nobody chose is still better than none.
             Case{"only the tape is named", named("SourcePackage", "A001", "TapeDescriptor") +
                                                package("MaterialPackage", element("PackageID", umid("1"))),
                  "A001"},
         }) {
        EXPECT_EQ(parse_ok(document(op_atom, c.packages)).package_name, c.expected) << c.what;
    }
}

TEST(ParseRegxml, HeaderWithoutPackageNameFails) {
    // The material package has an id but no name, and the source package's name is two spaces, so
    // after trimming nothing is left to join. This is an error for the whole header, unlike a
    // missing id or time, which just leaves its field empty.
    const std::string xml = document(op_atom, package("MaterialPackage", element("PackageID", umid("1"))) +
                                                  package("SourcePackage", element("PackageName", "  ")));
    auto parsed = parse_regxml(xml, 0);
    // ASSERT ends the test here if parsing succeeded, so error() is not read from a result that
    // holds a value.
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().display(), "Missing required metadata field: PackageName");
}

TEST(ParseRegxml, PackageIdentifiers) {
    // The document mixes four source packages, two of them with the same id, and two tracks whose
    // clips repeat an id, name the zero UMID or hold a blank. That lets one document show which
    // lists keep repeats and which drop them.
    const std::string import_id = umid("00001111");
    const std::string xml = document(
        op_atom,
        package("MaterialPackage", properties({{"PackageID", umid("0000aaaa")}, {"PackageName", "Clip1"}}),
                track("25/1", source_clip(file_id) + source_clip(file_id)) +
                    track("25/1", source_clip("urn:smpte:umid:00000000.00000000.00000000.00000000") +
                                      source_clip(tape_id) + element("SourceClip", element("SourcePackageID", " ")))) +
            // Packages that document the essence's origin come before and after the file package.
            package("SourcePackage", element("PackageID", tape_id) +
                                         descriptor("TapeDescriptor", {}) + descriptor("CDCIDescriptor", {})) +
            package("SourcePackage", element("PackageID", file_id) + element("EssenceDescription", "") +
                                         descriptor("CDCIDescriptor", {})) +
            package("SourcePackage", element("PackageID", import_id) + descriptor("ImportDescriptor", {})) +
            package("SourcePackage", element("PackageID", file_id)));
    const auto metadata = parse_ok(xml);
    EXPECT_EQ(metadata.material_package_id, umid("0000aaaa"));
    // The list of source packages follows the document one to one: tape and import packages are
    // included and the second file_id is not removed.
    EXPECT_EQ(metadata.source_package_ids, (std::vector<PackageId>{tape_id, file_id, import_id, file_id}));
    // Only the first EssenceDescription child is looked at, so the tape package stays a tape
    // package; the empty EssenceDescription is passed over.
    EXPECT_EQ(metadata.file_package_id, file_id);
    // References are gathered from the clips of both tracks and kept once each, in order of first
    // appearance. The first track names file_id twice and leaves one entry; in the second the zero
    // UMID and the blank id leave none, so tape_id comes next.
    EXPECT_EQ(metadata.referenced_package_ids, (std::vector<PackageId>{file_id, tape_id}));
}

TEST(ParseRegxml, LastMaterialPackageDecidesEvenWhenItLacksTheProperty) {
    // The first material package has an id and a time, the second has just a name. The fields
    // taken from the last one end up empty and do not fall back to the first, while the names of
    // both are still joined, so the name rule and the id rule must not be merged.
    const std::string xml = document(
        op_atom, package("MaterialPackage", properties({{"PackageID", umid("1")}, {"PackageName", "A"},
                                                        {"PackageLastModified", "2024-01-01T00:00:00Z"}})) +
                     package("MaterialPackage", element("PackageName", "B")));
    const auto metadata = parse_ok(xml);
    EXPECT_EQ(metadata.package_name, "A / B");
    EXPECT_EQ(metadata.material_package_id, std::nullopt);
    EXPECT_EQ(metadata.last_modified, std::nullopt);
}

TEST(ParseRegxml, ModificationTimeIsNormalised) {
    struct Case {
        std::string material, file;
        std::optional<std::string> expected;
    };
    // The T becomes a space, trailing Zs go, even two of them, and .000 is added if there is no
    // fraction. An existing fraction is kept as written: .48 is not padded to .480. The material
    // package's time wins when both have one; the file package's is used when the material package
    // has none.
    for (const auto& c : {Case{"2024-03-14T10:22:33Z", "", "2024-03-14 10:22:33.000"},
                          Case{"2024-03-14T10:22:33.48Z", "", "2024-03-14 10:22:33.48"},
                          Case{"", "2023-11-02T08:15:00Z", "2023-11-02 08:15:00.000"},
                          Case{"2024-03-14T10:22:33", "2023-11-02T08:15:00Z", "2024-03-14 10:22:33.000"},
                          Case{"2024-03-14T10:22:33ZZ", "", "2024-03-14 10:22:33.000"},
                          Case{"", "", std::nullopt}}) {
        // Empty table entries add no PackageLastModified property, so the last case tests a header
        // without any time and expects an empty optional, not an empty string.
        Props material{{"PackageName", "P"}}, file{{"PackageID", file_id}};
        if (!c.material.empty()) material.push_back({"PackageLastModified", c.material});
        if (!c.file.empty()) file.push_back({"PackageLastModified", c.file});
        const std::string xml =
            document(op_atom, package("MaterialPackage", properties(material)) +
                                  package("SourcePackage", properties(file) + descriptor("WAVEPCMDescriptor", {})));
        EXPECT_EQ(parse_ok(xml).last_modified, c.expected) << c.material << "|" << c.file;
    }
}

// ---- codec, picture and bit rate --------------------------------------------------------

const std::string ul = "urn:smpte:ul:060e2b34.0401010a.04010202.";

// One row of the codec table. sample_rate and essence_length give the duration and file_size the
// bytes, so together they fix the bit rate: 60 units at 60000/1001 last 1.001 s, and 11,261,250
// bytes are 90,090,000 bits, hence 90 Mbit/s. Rows with 1000 bytes expect names that do not depend
// on the rate.
struct CodecCase {
    std::string label;
    std::uint32_t width, height;
    std::string sample_rate;
    std::uint32_t depth;
    std::uint64_t essence_length, file_size;
    std::string expected;
};

// The fixture holds no state of its own; gtest makes a separate test out of each CodecCase, so one
// wrong label does not hide the others.
class Codecs : public testing::TestWithParam<CodecCase> {};

TEST_P(Codecs, FamilyAndProfile) {
    // The values are written out even when they are zero, so the AVC-Intra row with width 0 tests
    // a stated 0 and not a missing StoredWidth; it must give 100, the same as 1920. In the DNxHD
    // rows a depth of 10 adds an x to the class, as in 145x, but 444 stays without one.
    const auto& c = GetParam();
    const auto metadata = parse_ok(clip("CDCIDescriptor", {{"SampleRate", c.sample_rate},
                                                           {"EssenceLength", std::to_string(c.essence_length)},
                                                           {"StoredWidth", std::to_string(c.width)},
                                                           {"StoredHeight", std::to_string(c.height)},
                                                           {"ComponentDepth", std::to_string(c.depth)},
                                                           {"PictureCompression", c.label}}),
                                   c.file_size);
    EXPECT_EQ(metadata.codec, c.expected);
    // The rows all have a nonzero sample rate and essence length, so a bit rate must exist
    // whatever the codec, even for text that is not a label. As these are picture files it goes
    // into bit_rate, and the audio field stays empty.
    EXPECT_TRUE(metadata.bit_rate);
    EXPECT_EQ(metadata.audio_bit_rate, std::nullopt);
}

// File sizes are chosen for whole bit rates: 25 edit units at 25/1 are one second, so
// 15,000,000 bytes are 120 Mbit/s. DNxHD compression id 1239 (71050000) is one the class
// table does not name, so the class comes from n = Mbit/s × 29.97 / rate × 2,073,600 / pixels.
INSTANTIATE_TEST_SUITE_P(
    Cases, Codecs,
    testing::Values(
        // 120 × 29.97 / 25 = 143.86
        CodecCase{ul + "71050000", 1920, 1080, "25/1", 8, 25, 15'000'000, "DNxHD 145"},
        CodecCase{ul + "71050000", 1920, 1080, "25/1", 10, 25, 15'000'000, "DNxHD 145x"},
        // 90 × 0.5 × 2.25 = 101.25 (59.94 fps, 1280 × 720); 60 units at 60000/1001 last 1.001 s
        CodecCase{ul + "71050000", 1280, 720, "60000/1001", 8, 60, 11'261'250, "DNxHD 145"},
        // 36 × 29.97 / 25 = 43.16
        CodecCase{ul + "71050000", 1920, 1080, "25/1", 8, 25, 4'500'000, "DNxHD 36"},
        CodecCase{ul + "71050000", 1920, 1080, "25/1", 10, 25, 4'500'000, "DNxHD 36x"},
        // 185 × 1.1988 = 221.8
        CodecCase{ul + "71050000", 1920, 1080, "25/1", 10, 25, 23'125'000, "DNxHD 220x"},
        // 350 × 1.1988 = 419.6
        CodecCase{ul + "71050000", 1920, 1080, "25/1", 10, 25, 43'750'000, "DNxHD 444"},
        // 70 × 1.1988 = 83.9: between the classes
        CodecCase{ul + "71050000", 1920, 1080, "25/1", 8, 25, 8'750'000, "DNxHD"},
        CodecCase{ul + "71260000", 1920, 1080, "25/1", 8, 25, 1000, "DNxHR HQ"},
        CodecCase{ul + "71280000", 1280, 720, "25/1", 8, 25, 1000, "DNxHR LB"},
        CodecCase{ul + "71240000", 3840, 2160, "25/1", 10, 25, 1000, "DNxHR 444"},
        CodecCase{ul + "71250000", 3840, 2160, "25/1", 10, 25, 1000, "DNxHR HQX"},
        CodecCase{ul + "71270000", 3840, 2160, "25/1", 8, 25, 1000, "DNxHR SQ"},
        CodecCase{ul + "71160000", 3840, 2160, "25/1", 8, 25, 1000, "DNxHR"},
        CodecCase{ul + "711a0000", 3840, 2160, "25/1", 8, 25, 1000, "DNxHR"},
        CodecCase{ul + "71140000", 1920, 1080, "25/1", 8, 25, 1000, "DNx"},
        CodecCase{ul + "03060400", 1920, 1080, "25/1", 10, 25, 1000, "ProRes 422 HQ"},
        CodecCase{ul + "03060100", 1920, 1080, "25/1", 10, 25, 1000, "ProRes 422 Proxy"},
        CodecCase{ul + "03060600", 1920, 1080, "25/1", 10, 25, 1000, "ProRes 4444 XQ"},
        CodecCase{ul + "03060900", 1920, 1080, "25/1", 10, 25, 1000, "ProRes"},
        CodecCase{ul + "01323102", 1440, 1080, "25/1", 10, 25, 1000, "AVC-Intra 50"},
        CodecCase{ul + "01323102", 1920, 1080, "25/1", 10, 25, 1000, "AVC-Intra 100"},
        CodecCase{ul + "01323102", 3840, 2160, "25/1", 10, 25, 1000, "AVC-Intra 200"},
        CodecCase{ul + "01323102", 0, 1080, "25/1", 10, 25, 1000, "AVC-Intra 100"},
        CodecCase{ul + "01311000", 1920, 1080, "25/1", 8, 25, 1000, "AVC"},
        CodecCase{ul + "01400000", 1920, 1080, "25/1", 8, 25, 1000, "HEVC"},
        CodecCase{ul + "01100000", 720, 576, "25/1", 8, 25, 1000, "MPEG-1"},
        CodecCase{ul + "01020101", 720, 576, "25/1", 8, 25, 1000, "MPEG-2"},
        CodecCase{ul + "01200000", 720, 576, "25/1", 8, 25, 1000, "MPEG-4"},
        CodecCase{ul + "02020200", 720, 576, "25/1", 8, 25, 1000, "DV"},
        CodecCase{ul + "03010101", 1920, 1080, "25/1", 12, 25, 1000, "JPEG 2000"},
        CodecCase{ul + "03090000", 1920, 1080, "25/1", 10, 25, 1000, "FFV1"},
        CodecCase{ul + "72010000", 1920, 1080, "25/1", 8, 25, 1000, "VC-1"},
        CodecCase{"urn:smpte:ul:060e2b34.0401010a.04010201.7f000000", 1920, 1080, "25/1", 10, 25, 1000,
                  "Uncompressed"},
        // No table row and no register entry: the label text itself.
        CodecCase{ul + "7f000000", 1920, 1080, "25/1", 8, 25, 1000, ul + "7f000000"},
        CodecCase{"urn:smpte:ul:060e2b34.0401010a.04010202", 1920, 1080, "25/1", 8, 25, 1000,
                  "urn:smpte:ul:060e2b34.0401010a.04010202"},
        CodecCase{"not a label", 1920, 1080, "25/1", 8, 25, 1000, "not a label"}));

// A DNxHD compression id the class table does not name (1239): the class comes from the bit
// rate, scaled to 1080p29.97.
const std::string unnamed_dnxhd = "71050000";

TEST(ParseRegxml, DnxhdClassBoundaries) {
    // At 29.97 fps and 1920 × 1080, n is the bit rate in Mbit/s itself. The duration comes from
    // a one-second track so the bit rate is exact.
    struct Case {
        std::uint64_t mbps;
        const char* expected;
    };
    // The values sit on both sides of the class limits. 28 and 64 are the ends of class 36, 100
    // and 164 those of class 145, and 165 follows at once with class 220, which ends at 289.
    // Outside the classes, as at 65, 99 and 290, the name stays plain DNxHD. 499 still belongs to
    // 444 and 500 does not.
    for (const auto& c : {Case{27, "DNxHD"}, Case{28, "DNxHD 36"}, Case{64, "DNxHD 36"}, Case{65, "DNxHD"},
                          Case{99, "DNxHD"}, Case{100, "DNxHD 145"}, Case{164, "DNxHD 145"}, Case{165, "DNxHD 220"},
                          Case{289, "DNxHD 220"}, Case{290, "DNxHD"}, Case{380, "DNxHD 444"}, Case{499, "DNxHD 444"},
                          Case{500, "DNxHD"}}) {
        // There is no EssenceLength, so the duration has to come from the track: length 1 at edit
        // rate 1/1 is one second. Leaving out ComponentDepth keeps the x suffix away. SampleRate
        // is still needed, since it sets the scale factor to 1.
        const auto metadata = parse_ok(clip("CDCIDescriptor",
                                            {{"SampleRate", "2997/100"},
                                             {"StoredWidth", "1920"},
                                             {"StoredHeight", "1080"},
                                             {"PictureCompression", ul + unnamed_dnxhd}},
                                            track("1/1", source_clip(file_id, "1"))),
                                       c.mbps * 125'000);
        // One Mbit/s is 125,000 bytes per second, so 28 gives 3,500,000 bytes and exactly
        // 28,000,000 bit/s. Checking the rate first tells a wrong duration from a wrong class
        // limit.
        EXPECT_EQ(metadata.bit_rate, c.mbps * 1'000'000) << c.mbps;
        EXPECT_EQ(metadata.codec, c.expected) << c.mbps;
    }
}

TEST(ParseRegxml, DnxhdWithoutPictureSizeOrRateAssumes1080At2997) {
    const auto metadata = parse_ok(clip("CDCIDescriptor", {{"PictureCompression", ul + unnamed_dnxhd}},
                                        track("1/1", source_clip(file_id, "1"))),
                                   120 * 125'000);
    // With size and rate missing both scale factors are 1, so n is 120 and lies between 100 and
    // 164.
    EXPECT_EQ(metadata.codec, "DNxHD 145");
    // Half the pixels double n: 120 × 2 = 240.
    const auto half = parse_ok(clip("CDCIDescriptor", {{"StoredWidth", "960"}, {"StoredHeight", "1080"},
                                                       {"PictureCompression", ul + unnamed_dnxhd}},
                                    track("1/1", source_clip(file_id, "1"))),
                               120 * 125'000);
    EXPECT_EQ(half.codec, "DNxHD 220");
}

TEST(ParseRegxml, PictureProperties) {
    // PictureEssenceCoding alone, without PictureCompression, is enough for the file to count as
    // picture. Both heights are given with different values, so the check on 1080 shows which one
    // is preferred.
    const auto metadata = parse_ok(clip("CDCIDescriptor", {{"SampleRate", "30000/1001"},
                                                           {"SampledWidth", "1920"},
                                                           {"StoredHeight", "1080"},
                                                           {"SampledHeight", "1088"},
                                                           {"ComponentDepth", "ten"},
                                                           {"PictureEssenceCoding", ul + "71010000"}}));
    ASSERT_TRUE(metadata.picture);
    EXPECT_DOUBLE_EQ(*metadata.picture->sample_rate, 30000.0 / 1001.0);
    EXPECT_EQ(metadata.picture->width, 1920u);   // StoredWidth absent: SampledWidth
    EXPECT_EQ(metadata.picture->height, 1080u);  // StoredHeight first
    // A depth that is not a number leaves this one field empty; the rest of the picture and the
    // parse itself are unaffected.
    EXPECT_EQ(metadata.picture->component_depth, std::nullopt);
}

TEST(ParseRegxml, BitRateRoutes) {
    struct Case {
        const char* what;
        Props descriptor;
        std::string tracks;
        std::optional<std::uint64_t> bit_rate;
    };
    const std::string coding = ul + "03060300";
    // The 1000 bytes are 8000 bits. The descriptor route takes 50 units at 25/1, which is 2 s, and
    // gives 4000; the track route takes 100 at 25/1, which is 4 s, and gives 2000. A sample rate
    // of 0 or a missing essence length moves on to the track, but a stated length of 0 does not:
    // that case expects no rate although its track would give 2000. A first track without a source
    // clip is not skipped in favour of the second.
    for (const auto& c : {
             Case{"descriptor route", {{"SampleRate", "25/1"}, {"EssenceLength", "50"}, {"PictureCompression", coding}},
                  track("25/1", source_clip(file_id, "100")), 4000},
             Case{"sample rate 0: track route",
                  {{"SampleRate", "0/1"}, {"EssenceLength", "50"}, {"PictureCompression", coding}},
                  track("25/1", source_clip(file_id, "100")), 2000},
             Case{"no essence length: track route", {{"SampleRate", "25/1"}, {"PictureCompression", coding}},
                  track("50/1", source_clip(file_id, "25")), 16000},
             Case{"essence length 0: no bit rate at all",
                  {{"SampleRate", "25/1"}, {"EssenceLength", "0"}, {"PictureCompression", coding}},
                  track("25/1", source_clip(file_id, "100")), std::nullopt},
             Case{"only the first track counts", {{"PictureCompression", coding}},
                  track("25/1", element("Timecode", element("StartTimecode", "0"))) +
                      track("25/1", source_clip(file_id, "100")),
                  std::nullopt},
             Case{"track edit rate 0", {{"PictureCompression", coding}}, track("0/1", source_clip(file_id, "25")),
                  std::nullopt},
             Case{"no tracks", {{"PictureCompression", coding}}, "", std::nullopt},
         }) {
        const auto metadata = parse_ok(clip("CDCIDescriptor", c.descriptor, c.tracks), 1000);
        EXPECT_EQ(metadata.bit_rate, c.bit_rate) << c.what;
        // ProRes is named from the label alone, so the codec must be the same in the cases that
        // have no bit rate.
        EXPECT_EQ(metadata.codec, "ProRes 422") << c.what;
    }
}

TEST(ParseRegxml, DnxhdWithoutDurationHasNoClassUnlessItsIdNamesOne) {
    // Neither an essence length nor a track is present, so there is no duration and no bit rate to
    // pick a class from. The family name is still given.
    const auto unnamed = parse_ok(clip("CDCIDescriptor", {{"SampleRate", "25/1"}, {"PictureCompression", ul + unnamed_dnxhd}}, ""));
    EXPECT_EQ(unnamed.bit_rate, std::nullopt);
    EXPECT_EQ(unnamed.codec, "DNxHD");
    const auto named = parse_ok(clip("CDCIDescriptor", {{"SampleRate", "25/1"}, {"PictureCompression", ul + "71010000"}}, ""));
    EXPECT_EQ(named.codec, "DNxHD 185x");
}

// Editing systems name a compression id's class at the file's edit rate; the bit rate and
// the bit depth stated in the descriptor do not enter into it.
TEST(ParseRegxml, DnxhdClassOfACompressionIdAtEachRate) {
    struct Case {
        // Two hex digits put between 71 and 0000, so 03 makes 71030000. The table has both 0a and
        // 0A because the label must be matched without regard to case.
        const char* code;  // after "71" in the label's last group
        const char* rate;
        const char* expected;
    };
    // The same id changes its class with the rate: 03 is 115 at 23.976 and 24, 120 at 25, 145 at
    // 29.97 and 30, 240 at 50 and 290 at 59.94. The NTSC rates share the class of their
    // whole-number neighbour where both are listed.
    for (const auto& c : {
             Case{"03", "24000/1001", "DNxHD 115"}, Case{"03", "24/1", "DNxHD 115"}, Case{"03", "25/1", "DNxHD 120"},
             Case{"03", "30000/1001", "DNxHD 145"}, Case{"03", "30/1", "DNxHD 145"}, Case{"03", "50/1", "DNxHD 240"},
             Case{"03", "60000/1001", "DNxHD 290"}, Case{"04", "24000/1001", "DNxHD 175"},
             Case{"04", "25/1", "DNxHD 185"}, Case{"04", "60000/1001", "DNxHD 440"},
             Case{"01", "24000/1001", "DNxHD 175x"}, Case{"01", "30000/1001", "DNxHD 220x"},
             Case{"13", "24/1", "DNxHD 36"}, Case{"13", "30000/1001", "DNxHD 45"},
             Case{"07", "25/1", "DNxHD 185x"}, Case{"08", "30000/1001", "DNxHD 145"}, Case{"09", "25/1", "DNxHD 185"},
             Case{"0a", "25/1", "DNxHD 120"}, Case{"0A", "30000/1001", "DNxHD 145"},
             Case{"10", "60000/1001", "DNxHD 220x"}, Case{"11", "30000/1001", "DNxHD 110"},
             Case{"12", "24000/1001", "DNxHD 60"}, Case{"12", "50/1", "DNxHD 120"},
             // No class at this rate: 1080i at 23.976, any id at 48 fps; then by bit rate,
             // which these headers give no duration for.
             Case{"08", "24000/1001", "DNxHD"}, Case{"03", "48/1", "DNxHD"},
         }) {
        // The empty track list and the missing EssenceLength shut off the bit rate route, so a
        // class in the result can come from the id and the rate alone. The depth is fixed at 8,
        // yet ids 01, 07 and 10 must still give names ending in x.
        const auto metadata = parse_ok(clip("CDCIDescriptor", {{"SampleRate", c.rate},
                                                               {"ComponentDepth", "8"},
                                                               {"PictureCompression", ul + "71" + c.code + "0000"}},
                                            ""));
        EXPECT_EQ(metadata.codec, c.expected) << c.code << " at " << c.rate;
    }
}

TEST(ParseRegxml, FieldsHaveTheFramesHeight) {
    struct Case {
        const char* layout;  // empty: no FrameLayout
        std::optional<std::uint32_t> height;
    };
    // SeparateFields and SegmentedFrame store half the lines, so 544 is doubled to 1088. The other
    // layouts, and a missing one, leave the stored number as it is; MixedFields in particular is
    // not doubled.
    for (const auto& c : {Case{"SeparateFields", 1088u}, Case{"SegmentedFrame", 1088u}, Case{"FullFrame", 544u},
                          Case{"MixedFields", 544u}, Case{"OneField", 544u}, Case{"", 544u}}) {
        Props props{{"SampleRate", "25/1"}, {"StoredWidth", "1920"}, {"StoredHeight", "544"},
                    {"PictureCompression", ul + "71080000"}};
        // Tests the first character: an empty string adds no FrameLayout property at all, and the
        // check further down then expects an empty optional.
        if (*c.layout) props.push_back({"FrameLayout", c.layout});
        const auto metadata = parse_ok(clip("CDCIDescriptor", props, ""));
        ASSERT_TRUE(metadata.picture);
        EXPECT_EQ(metadata.picture->height, c.height) << c.layout;
        EXPECT_EQ(metadata.picture->frame_layout, *c.layout ? std::optional<std::string>(c.layout) : std::nullopt);
        // The class comes from id 08 at 25 fps and must not change with the layout or the doubled
        // height.
        EXPECT_EQ(metadata.codec, "DNxHD 120") << c.layout;
    }
    // Without a stored height the sampled one, doubled the same way.
    const auto sampled = parse_ok(clip("CDCIDescriptor", {{"SampledHeight", "540"}, {"FrameLayout", "SeparateFields"},
                                                          {"PictureCompression", ul + "71080000"}}, ""));
    EXPECT_EQ(sampled.picture->height, 1080u);
}

TEST(ParseRegxml, SoundFiles) {
    struct Case {
        const char* what;
        Props descriptor;
        std::optional<std::uint64_t> audio_bit_rate;
    };
    // The first case is built so that the routes disagree: 144,000 × 8 is 1,152,000, while 5 units
    // at 25/1 would be 0.2 s and give 11,520,000, so the stated average must win. In the next two,
    // 288,000 bytes over 48000 / 48000 = 1 s give 2,304,000; the average of -1 is ignored, not an
    // error. The last one has just the track, 50 at 25/1 or 2 s, and gives 1,152,000.
    for (const auto& c : {
             Case{"average bytes per second", {{"SampleRate", "25/1"}, {"EssenceLength", "5"}, {"AverageBytesPerSecond", "144000"}}, 1'152'000},
             Case{"file size over essence length", {{"SampleRate", "48000/1"}, {"EssenceLength", "48000"}}, 2'304'000},
             Case{"unparsable average: estimate", {{"SampleRate", "48000/1"}, {"EssenceLength", "48000"}, {"AverageBytesPerSecond", "-1"}}, 2'304'000},
             Case{"nothing to go on: first track", {}, 288000 * 8 / 2},
         }) {
        const auto metadata = parse_ok(clip("WAVEPCMDescriptor", c.descriptor, track("25/1", source_clip(file_id, "50"))), 288000);
        EXPECT_EQ(metadata.audio_bit_rate, c.audio_bit_rate) << c.what;
        EXPECT_EQ(metadata.bit_rate, std::nullopt) << c.what;
        EXPECT_EQ(metadata.codec, std::nullopt) << c.what;
        EXPECT_EQ(metadata.picture, std::nullopt) << c.what;
    }
}

TEST(ParseRegxml, SoundSampleRateAndQuantizationBits) {
    struct Case {
        const char* what;
        const char* kind;
        Props descriptor;
        std::optional<double> sample_rate;
        std::optional<std::uint32_t> bits;
    };
    // A zero denominator or a negative bit count leaves the field empty and does not fail the
    // header or yield an infinite rate. Sound fields depend on whether the file counts as picture:
    // the last case states valid values and must still report none.
    for (const auto& c : {
             Case{"24-bit 48 kHz", "WAVEPCMDescriptor", {{"AudioSampleRate", "48000/1"}, {"QuantizationBits", "24"}},
                  48000.0, 24},
             Case{"16-bit pulled-down NTSC sound", "WAVEPCMDescriptor",
                  {{"AudioSampleRate", "48000000/1001"}, {"QuantizationBits", "16"}}, 48000000.0 / 1001, 16},
             Case{"neither stated", "WAVEPCMDescriptor", {}, std::nullopt, std::nullopt},
             Case{"malformed values", "AES3PCMDescriptor", {{"AudioSampleRate", "48000/0"}, {"QuantizationBits", "-24"}},
                  std::nullopt, std::nullopt},
             // Picture files carry no sound fields, whatever their descriptor holds.
             Case{"picture coding", "CDCIDescriptor",
                  {{"PictureCompression", ul + "71030000"}, {"AudioSampleRate", "48000/1"}, {"QuantizationBits", "24"}},
                  std::nullopt, std::nullopt},
         }) {
        const auto metadata = parse_ok(clip(c.kind, c.descriptor, track("25/1", source_clip(file_id, "50"))), 1000);
        // Comparing optionals with EXPECT_EQ is exact for doubles, unlike EXPECT_DOUBLE_EQ. The
        // pulled-down rate is therefore written as the quotient 48000000.0 / 1001 and not as a
        // rounded 47952.05.
        EXPECT_EQ(metadata.audio_sample_rate, c.sample_rate) << c.what;
        EXPECT_EQ(metadata.audio_quantization_bits, c.bits) << c.what;
    }
}

TEST(ParseRegxml, NoFileDescriptorUsesTheTrackRouteForSound) {
    // The one source package is a tape, so there is no file package and no picture coding, and the
    // header is treated as sound. The track gives 25 / 25 = 1 s, and 100 bytes are 800 bits.
    const std::string xml = document(
        op_atom, package("MaterialPackage", element("PackageName", "P"), track("25/1", source_clip(file_id, "25"))) +
                     package("SourcePackage", element("PackageID", tape_id) + descriptor("TapeDescriptor", {})));
    const auto metadata = parse_ok(xml, 100);
    EXPECT_EQ(metadata.audio_bit_rate, 800u);
    EXPECT_EQ(metadata.file_package_id, std::nullopt);
    EXPECT_EQ(metadata.picture, std::nullopt);
}

// ---- timecode ---------------------------------------------------------------------------

TEST(ParseRegxml, StartTimecode) {
    struct Case {
        const char* what;
        // Tracks of the material package and of the source package. The material package is
        // searched first; the source tracks matter when it has no usable timecode component.
        std::string material_tracks, source_tracks;
        // Eight digits without separators, two each for hours, minutes, seconds and frames;
        // drop-frame has no mark of its own. 920337 at 25 is 36813 s and 12 frames, so 10:13:33
        // and 12, written 10133312. Hours are not wrapped at 24.
        std::optional<std::string> expected;
    };
    // Drop-frame skips labels, not frames: an hour has 108,000 labels less 2 in each of 54
    // minutes, which leaves 107,892 frames. Frame 1800 is labelled 00:01:00;02 for the same
    // reason. At 23.976 with base 24 the count must not go through seconds, or 86400 would become
    // 3603.6 s and not one hour. The audio case needs rounding: 172,799,827 samples come to about
    // 107,891.9999 frames at 30000/1001, and cutting that off would give 00:59:59;29.
    for (const auto& c : {
             Case{"same rate", track("25/1", timecode_component("900000", "25")), "", "10000000"},
             Case{"edit units of 50p", track("50/1", timecode_component("900000", "25")), "", "05000000"},
             // NTSC tracks count frames of the rounded base: nothing to convert.
             Case{"23.976 track, base 24", track("24000/1001", timecode_component("86400", "24")), "", "01000000"},
             Case{"29.97 non-drop", track("30000/1001", timecode_component("1800", "30")), "", "00010000"},
             Case{"29.97 ten hours", track("30000/1001", timecode_component("1080000", "30")), "", "10000000"},
             // Drop-frame: labels 00 and 01 (00 to 03 at 60) skipped in minutes not divisible by ten.
             Case{"drop-frame one hour", track("30000/1001", timecode_component("107892", "30", true)), "",
                  "01000000"},
             Case{"drop-frame first label of minute one", track("30000/1001", timecode_component("1800", "30", true)),
                  "", "00010002"},
             Case{"drop-frame last label of minute zero", track("30000/1001", timecode_component("1799", "30", true)),
                  "", "00005929"},
             Case{"drop-frame minute ten drops nothing", track("30000/1001", timecode_component("17982", "30", true)),
                  "", "00100000"},
             Case{"drop-frame 10:59:59;29", track("30000/1001", timecode_component("1186811", "30", true)), "",
                  "10595929"},
             Case{"drop-frame 12:34:56;02", track("30000/1001", timecode_component("1357524", "30", true)), "",
                  "12345602"},
             Case{"59.94 drop-frame 23:59:59;59", track("60000/1001", timecode_component("5178815", "60", true)), "",
                  "23595959"},
             Case{"drop flag at base 25 is no drop-frame", track("25/1", timecode_component("1500", "25", true)), "",
                  "00010000"},
             // Other units: through seconds, at the NTSC rate for NTSC material.
             Case{"59.94 edit units, 30 fps drop-frame", track("60000/1001", timecode_component("215784", "30", true)),
                  "", "01000000"},
             Case{"audio samples, 30 fps drop-frame", track("48000/1", timecode_component("172799827", "30", true)), "",
                  "01000000"},
             Case{"audio samples, 25 fps", track("48000/1", timecode_component("172800000", "25")), "", "01000000"},
             Case{"hours beyond a day", track("25/1", timecode_component("2700000", "25")), "", "30000000"},
             Case{"frames and seconds", track("25/1", timecode_component("920337", "25")), "", "10133312"},
             Case{"no edit rate on the track: fps", element("TimelineTrack", timecode_component("900000", "25")), "",
                  "10000000"},
             Case{"material lacks fps: source packages next", track("25/1", timecode_component("900000", "")),
                  track("25/1", timecode_component("1800000", "25")), "20000000"},
             Case{"fps 0 is skipped", track("25/1", timecode_component("900000", "0") + timecode_component("25", "25")), "",
                  "00000100"},
             Case{"no timecode", track("25/1", source_clip(file_id)), "", std::nullopt},
         }) {
        // The file package gets no descriptor, so the timecode has to be found without knowing
        // what kind of essence the file holds.
        const std::string xml =
            document(op_atom, package("MaterialPackage", element("PackageName", "P"), c.material_tracks) +
                                  package("SourcePackage", element("PackageID", file_id), c.source_tracks));
        EXPECT_EQ(parse_ok(xml).timecode, c.expected) << c.what;
    }
}

// ---- malformed documents ----------------------------------------------------------------

TEST(ParseRegxml, RejectsBytesThatAreNotUtf8OrNotXml) {
    // The byte 0xff cannot occur in UTF-8, and it stands right after the three bytes of the
    // opening tag, hence index 3 in the message. The encoding error has its own text, distinct
    // from the XML parse errors checked next.
    auto not_utf8 = parse_regxml("<a>\xff</a>", 0);
    ASSERT_FALSE(not_utf8);
    EXPECT_EQ(not_utf8.error().display(),
              "MXF native parse failed: RegXML is not UTF-8: invalid utf-8 sequence of 1 bytes from index 3");
    // A wrongly nested tag, an empty document and text without a root element. None of them may
    // come back as empty metadata.
    for (const char* xml : {"<a><b></a>", "", "just text"}) {
        auto parsed = parse_regxml(xml, 0);
        ASSERT_FALSE(parsed) << xml;
        EXPECT_EQ(parsed.error().kind(), ErrorKind::MxfNative);
        // Just the start of the message is compared, so the wording the XML parser adds after it
        // may change without breaking this test.
        EXPECT_TRUE(parsed.error().display().starts_with("MXF native parse failed: RegXML parse: "))
            << parsed.error().display();
    }
}

TEST(ParseRegxml, PrefixesAndNamespacesAreIgnored) {
    // A default namespace, a prefix declared on the root and one declared on the element itself
    // all appear here. Elements must be found by their local name, so q:OperationalPattern and
    // x:MaterialPackage count the same as the names without prefix.
    const std::string xml = R"(<Preface xmlns="urn:a" xmlns:q="urn:b"><q:OperationalPattern>)" + std::string(op_atom) +
                            R"(</q:OperationalPattern><x:MaterialPackage xmlns:x="urn:c"><PackageName>Clip1</PackageName></x:MaterialPackage></Preface>)";
    const auto metadata = parse_ok(xml);
    EXPECT_EQ(metadata.package_name, "Clip1");
    EXPECT_EQ(metadata.operational_pattern, "OP-Atom");
}

}  // namespace
}  // namespace vesk
