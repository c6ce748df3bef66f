/*
 * Covers the naming convention of a package name: finding its delimiter, guessing a role for each
 * segment, building a convention from a sample, splitting names by it, and storing it as JSON. A
 * convention is a delimiter plus an ordered list of roles, and a name fits only if it splits into
 * exactly that many segments. Guessing and JSON reading run from tables of cases; the other rules
 * have tests of their own.
 */
#include "core/naming/name_convention.h"

#include <gtest/gtest.h>

namespace vesk {
namespace {

using R = SegmentRole;

// The more frequent of the two characters wins: "SHOW-0314_CAM-A" has two dashes against one
// underscore. With neither present there is no delimiter at all.
TEST(DetectDelimiter, CountsDashesAgainstUnderscores) {
    EXPECT_EQ(detect_delimiter("SHOW-0314_CAM-A"), '-');
    EXPECT_EQ(detect_delimiter("A_B-C"), '_');  // a tie gives '_'
    EXPECT_EQ(detect_delimiter("A-B"), '-');
    EXPECT_EQ(detect_delimiter("ABC"), std::nullopt);
}

// The position counts from 0 and matters because the same text can get another role elsewhere:
// "SHOW" is Project at 0 but Ignore at 3.
struct GuessCase {
    std::string segment;
    std::size_t position;
    SegmentRole::Value expected;
};

class GuessTest : public ::testing::TestWithParam<GuessCase> {};

TEST_P(GuessTest, GuessesTheRole) {
    const auto& c = GetParam();
    // Compares names instead of enum values so that a failure prints readable roles.
    EXPECT_EQ(SegmentRole::guess(c.segment, c.position).name(), SegmentRole(c.expected).name())
        << "'" << c.segment << "' at " << c.position;
}

// Content is judged before position: "c002" is a Camera and "ep3" an Rx even at position 0, where
// text that matches no other rule becomes Project. Further on, one or two ASCII letters, or an
// empty segment, read as Camera and the rest as Ignore. The last case is one accented letter
// stored as two bytes, which must not pass for two letters. Lower-case h, m and s mark a timecode
// in any order, upper-case ones do not.
INSTANTIATE_TEST_SUITE_P(
    Segments, GuessTest,
    ::testing::Values(
        // The positions of SHOW_S02_RX14_0314_C2_10h23m12s_A_XYZ.
        GuessCase{"SHOW", 0, R::Project}, GuessCase{"S02", 1, R::Series}, GuessCase{"RX14", 2, R::Rx},
        GuessCase{"0314", 3, R::Date}, GuessCase{"C2", 4, R::Camera}, GuessCase{"10h23m12s", 5, R::Timecode},
        GuessCase{"A", 6, R::Camera}, GuessCase{"XYZ", 7, R::Ignore},
        // Case folding and the digit rules.
        GuessCase{"s2", 3, R::Series}, GuessCase{"ep3", 0, R::Rx}, GuessCase{"c002", 0, R::Camera},
        GuessCase{"RX", 2, R::Camera}, GuessCase{"RXA1", 2, R::Ignore}, GuessCase{"S", 2, R::Camera},
        GuessCase{"S", 0, R::Project}, GuessCase{"20240314", 1, R::Date}, GuessCase{"7", 1, R::Date},
        GuessCase{"10:23:12", 0, R::Timecode}, GuessCase{"10.5", 4, R::Timecode},
        GuessCase{"12s34m56h", 2, R::Timecode}, GuessCase{"10H23M12S", 2, R::Ignore},
        GuessCase{".", 2, R::Ignore}, GuessCase{"::", 2, R::Ignore}, GuessCase{"::", 0, R::Project},
        GuessCase{"SHOW", 3, R::Ignore}, GuessCase{"CA", 2, R::Camera}, GuessCase{"", 2, R::Camera},
        GuessCase{"", 0, R::Project}, GuessCase{"\xC3\xA9", 1, R::Ignore}));

// Each name is recorded before stepping on, so eight rounds list every role once and the final
// step must wrap from Ignore back to Project.
TEST(SegmentRole, NextCyclesThroughAllEightRoles) {
    SegmentRole role = R::Project;
    std::vector<std::string_view> seen;
    for (int i = 0; i < 8; ++i) {
        seen.push_back(role.name());
        role = SegmentRole::next(role);
    }
    EXPECT_EQ(role, R::Project);
    EXPECT_EQ(seen, (std::vector<std::string_view>{"Project", "Series", "Date", "Camera", "Rx",
                                                   "Timecode", "Take", "Ignore"}));
    EXPECT_EQ(SegmentRole::next(R::Ignore), R::Project);
}

TEST(SegmentRole, NamesRoundTripExactCaseOnly) {
    for (int i = 0; i < 8; ++i) {
        // Relies on the enumerators being numbered 0 to 7 without gaps; a role added beyond that
        // would not be reached by this loop.
        SegmentRole role = static_cast<SegmentRole::Value>(i);
        EXPECT_EQ(SegmentRole::from_name(role.name()), role);
    }
    EXPECT_EQ(SegmentRole::from_name("camera"), std::nullopt);
    EXPECT_EQ(SegmentRole::from_name(""), std::nullopt);
}

TEST(NameConvention, FromSampleNeedsMatchingSegmentCount) {
    auto convention = NameConvention::from_sample("SHOW_0314_CAMA", {R::Project, R::Date, R::Camera});
    ASSERT_TRUE(convention);
    EXPECT_EQ(convention->delimiter, U'_');
    EXPECT_EQ(convention->segments, (std::vector<SegmentRole>{R::Project, R::Date, R::Camera}));
    EXPECT_FALSE(NameConvention::from_sample("SHOW_0314_CAMA", {R::Project, R::Date}));
    // One role for one segment would match in number, but a sample without a delimiter is refused
    // all the same.
    EXPECT_FALSE(NameConvention::from_sample("SHOW0314", {R::Project}));
    // Empty segments count, and the majority delimiter decides.
    auto dashed = NameConvention::from_sample("A--B_C", {R::Project, R::Ignore, R::Camera});
    // Two dashes outvote one underscore, so the sample splits into "A", "" and "B_C", which
    // matches the three roles.
    ASSERT_TRUE(dashed);
    EXPECT_EQ(dashed->delimiter, U'-');
}

TEST(ParseWithConvention, CopiesSegmentsIntoTheirRoles) {
    const NameConvention convention{U'_', {R::Project, R::Date, R::Camera}};
    ConventionComponents expected;
    expected.project = "SHOW";
    expected.date = "0314";
    expected.camera = "CAMA";
    // The whole struct is compared, so roles the convention lacks must stay as they are in a
    // default-constructed value.
    EXPECT_EQ(parse_with_convention("SHOW_0314_CAMA", convention), expected);
    EXPECT_EQ(parse_with_convention("SHOW_0314", convention), std::nullopt);
    EXPECT_EQ(parse_with_convention("SHOW_0314_CAMA_X", convention), std::nullopt);

    // The doubled delimiter yields an empty middle segment. Dropping it would leave two segments
    // for three roles and the name would no longer fit.
    auto empty_date = parse_with_convention("SHOW__CAMA", convention);
    ASSERT_TRUE(empty_date);
    EXPECT_EQ(empty_date->date, "");
}

TEST(ParseWithConvention, LaterSegmentWinsAndIgnoreStoresNothing) {
    // Both segments have the role Camera, so "A" is stored first and then overwritten by "B".
    auto cameras = parse_with_convention("A_B", NameConvention{U'_', {R::Camera, R::Camera}});
    ASSERT_TRUE(cameras);
    EXPECT_EQ(cameras->camera, "B");
    auto ignored = parse_with_convention("A-B", NameConvention{U'-', {R::Ignore, R::Ignore}});
    ASSERT_TRUE(ignored);
    EXPECT_EQ(*ignored, ConventionComponents{});
}

TEST(ParseWithConvention, SplitsAtANonAsciiDelimiter) {
    // The delimiter is one code point but two bytes in UTF-8, so the split has to work on whole
    // characters; cutting at a single byte would leave a stray byte in a neighbouring segment.
    const NameConvention convention{U'\u00B7', {R::Project, R::Take, R::Series, R::Rx, R::Timecode}};
    auto parts = parse_with_convention("SHOW\u00B72\u00B7S1\u00B7RX3\u00B710:00", convention);
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->project, "SHOW");
    EXPECT_EQ(parts->take, "2");
    EXPECT_EQ(parts->series, "S1");
    EXPECT_EQ(parts->rx, "RX3");
    EXPECT_EQ(parts->timecode, "10:00");
}

TEST(NameConventionJson, WritesTheCompactForm) {
    EXPECT_EQ((NameConvention{U'-', {R::Project, R::Take}}).to_json(),
              R"({"delimiter":"-","segments":["Project","Take"]})");
    EXPECT_EQ((NameConvention{U'"', {}}).to_json(), R"({"delimiter":"\"","segments":[]})");
    EXPECT_EQ((NameConvention{U'\u00B7', {R::Ignore}}).to_json(),
              "{\"delimiter\":\"\u00B7\",\"segments\":[\"Ignore\"]}");
}

struct ReadCase {
    std::string text;
    std::optional<NameConvention> expected;  // nothing: unreadable
};

class ReadJsonTest : public ::testing::TestWithParam<ReadCase> {};

// A rejected text must report a JSON error with some message, but the wording is left open.
TEST_P(ReadJsonTest, ReadsOrRejects) {
    const auto& c = GetParam();
    auto read = NameConvention::from_json(c.text);
    if (c.expected) {
        ASSERT_TRUE(read) << c.text << ": " << read.error().display();
        EXPECT_EQ(*read, *c.expected) << c.text;
    } else {
        ASSERT_FALSE(read) << c.text;
        EXPECT_EQ(read.error().kind(), ErrorKind::Json) << c.text;
        EXPECT_FALSE(read.error().payload().empty());
    }
}

// The value shared by the first four cases below, which spell the same convention in different
// ways.
const NameConvention kUnderscore{U'_', {R::Project, R::Date, R::Camera, R::Ignore}};

// An object may have its keys in either order and carry unknown ones, a role may be written as
// {"Date":null}, and a two-element array may stand for the object. The delimiter must be a string
// of exactly one character, so "", "__" and the number 95 all fail. Missing parts, surplus array
// elements, role names in the wrong case and text after the value are rejected too.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadJsonTest,
    ::testing::Values(
        ReadCase{R"({"delimiter":"_","segments":["Project","Date","Camera","Ignore"]})", kUnderscore},
        ReadCase{R"({"segments":["Project","Date","Camera","Ignore"],"delimiter":"_"})", kUnderscore},
        ReadCase{R"( { "extra": [1, {"x": 2}], "delimiter" : "_", "segments": ["Project", {"Date":null}, "Camera", "Ignore"] } )", kUnderscore},
        ReadCase{R"(["_",["Project","Date","Camera","Ignore"]])", kUnderscore},
        ReadCase{R"(["_",[]])", NameConvention{U'_', {}}},
        ReadCase{R"({"delimiter":"\u00b7","segments":["Take"]})", NameConvention{U'\u00B7', {R::Take}}},
        ReadCase{R"({"delimiter":"_"})", std::nullopt},
        ReadCase{R"({"segments":[]})", std::nullopt},
        ReadCase{R"({"delimiter":"","segments":[]})", std::nullopt},
        ReadCase{R"({"delimiter":"__","segments":[]})", std::nullopt},
        ReadCase{R"({"delimiter":95,"segments":[]})", std::nullopt},
        ReadCase{R"({"delimiter":"_","segments":["camera"]})", std::nullopt},
        ReadCase{R"({"delimiter":"_","segments":[{"Camera":1}]})", std::nullopt},
        ReadCase{R"({"delimiter":"_","segments":[{"Camera":null,"Date":null}]})", std::nullopt},
        ReadCase{R"({"delimiter":"_","segments":[3]})", std::nullopt},
        ReadCase{R"({"delimiter":"_","segments":"Camera"})", std::nullopt},
        ReadCase{R"(["_"])", std::nullopt},
        ReadCase{R"(["_",[],1])", std::nullopt},
        ReadCase{R"("_")", std::nullopt},
        ReadCase{R"({"delimiter":"_","segments":[]} x)", std::nullopt},
        ReadCase{"", std::nullopt}));

TEST(NameConventionJson, RoundTripsEveryRole) {
    NameConvention convention{U'-', {}};
    // The cast covers all eight roles, so a role whose written name cannot be read back fails
    // here.
    for (int i = 0; i < 8; ++i) convention.segments.push_back(static_cast<SegmentRole::Value>(i));
    auto read = NameConvention::from_json(convention.to_json());
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, convention);
}

}  // namespace
}  // namespace vesk
