// Extraction of ffmpeg-made OP-Atom files, through the real reader and the embedded registers.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <tuple>

#include "core/mxf/parser.h"
#include "core/mxf/shared_dictionary.h"
#include "tests/core/mxf/regxml_builder.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::fixtures_dir;

// Checks what the metadata reader makes of fixture media on disk. A test picks a file by a
// fragment of its name, reads it through a helper that reports a failed read, and compares the
// fields with literals or with what ffprobe and mediainfo print, so both tools must be installed
// for those tests. The failure tests copy fixtures under other names into a temporary folder of
// their own and compare the error text. The label tests at the end open no media: they pass label
// strings and small built documents straight to the lookup and the parser. The tests share no
// mutable state and can run in any order.
fs::path only_file(const fs::path& folder, std::string_view track) {
    // directory_iterator promises no order and the first match wins, so the fragment has to fit a
    // single file in the folder. It may match anywhere in the name, which is why callers include
    // the separators, as in "_V01.".
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(track) != std::string::npos) return entry.path();
    // A non-fatal failure: the empty path still goes back to the caller, whose read then fails as
    // well.
    ADD_FAILURE() << "no " << track << " file in " << folder;
    return {};
}

// Fatal gtest assertions need a function that returns void, so a failed read is recorded with
// EXPECT and a default MxfFile is returned. The caller's test goes on and its own checks may then
// fail too. The streamed error() is evaluated only when the expectation fails, so it is not
// touched on success.
MxfFile extract_ok(const fs::path& path) {
    auto file = extract_metadata_native(path);
    EXPECT_TRUE(file) << path << ": " << file.error().display();
    return file ? *file : MxfFile{};
}

TEST(RealFiles, CameraVideoFile) {
    const fs::path path = only_file(fixtures_dir() / "card", "_V01.");
    const MxfFile file = extract_ok(path);
    EXPECT_EQ(file.path, path);
    EXPECT_EQ(file.file_name, path.filename().string());
    // "A001C003_V01…": the track is the last token, not the "A00" of the clip name.
    EXPECT_EQ(file.track.track_type, TrackType::Video);
    EXPECT_EQ(file.track.track_number, 1);
    EXPECT_EQ(file.track.uuid->size(), 8u);

    const MxfMetadata& m = file.metadata;
    EXPECT_EQ(m.package_name, "A001_C003_0314_10h22m33s");
    EXPECT_EQ(m.operational_pattern, "OP-Atom");
    EXPECT_EQ(m.timecode, "10223300");
    EXPECT_EQ(m.last_modified, "2024-03-14 10:22:33.000");
    ASSERT_TRUE(m.picture);
    EXPECT_EQ(m.picture->sample_rate, 25.0);
    EXPECT_EQ(m.picture->width, 1920u);
    EXPECT_EQ(m.picture->component_depth, 8u);
    // Asked for 115 Mbit/s at 25 fps, ffmpeg codes compression id 1237, which editing
    // systems call DNxHD 120 at that rate; with the header the file comes to about 121.5 Mbit/s.
    ASSERT_TRUE(m.bit_rate);
    EXPECT_GT(*m.bit_rate, 115'000'000u);
    EXPECT_LT(*m.bit_rate, 137'000'000u);
    EXPECT_EQ(m.codec, "DNxHD 120");
    // A picture file leaves the sound rate empty, and SoundFile checks the reverse; an absent
    // value is nullopt, not zero.
    EXPECT_EQ(m.audio_bit_rate, std::nullopt);
    ASSERT_TRUE(m.file_package_id);
    EXPECT_TRUE(m.material_package_id->text().starts_with("urn:smpte:umid:"));
    // Comparing whole vectors also fixes the count: the file's own package must be listed exactly
    // once in both lists, with no duplicate and no other id.
    EXPECT_EQ(m.source_package_ids, std::vector<PackageId>{*m.file_package_id});
    EXPECT_EQ(m.referenced_package_ids, std::vector<PackageId>{*m.file_package_id});
}

TEST(RealFiles, CodecClassesOfTheOtherFixtures) {
    struct Case {
        const char* folder;
        const char* track;
        const char* codec;
    };
    // All at 25 fps: 10-bit 1235 is 185x, 1253 is 36, 1237 is 120; DNxHR from its label.
    for (const auto& c : {Case{"card10", "_V01.", "DNxHD 185x"}, Case{"mixed/proxy", "_V01.", "DNxHD 36"},
                          Case{"mixed/hires", "_V01.", "DNxHD 120"}, Case{"dnxhr", "HRD_V01.", "DNxHR LB"}}) {
        // The folder may have several levels, such as "mixed/proxy"; the path operator appends it
        // as it stands.
        const MxfFile file = extract_ok(only_file(fixtures_dir() / c.folder, c.track));
        EXPECT_EQ(file.metadata.codec, c.codec) << c.folder;
        EXPECT_EQ(file.track.track_type, TrackType::Video) << c.folder;
    }
}

// One channel of 48,000 samples at 24 bits gives 48,000 * 24 = 1,152,000 bits a second, the figure
// expected here. The sound file must also repeat the package name and timecode that
// CameraVideoFile expects of the picture file.
TEST(RealFiles, SoundFile) {
    const MxfFile file = extract_ok(only_file(fixtures_dir() / "card", "_A02."));
    const MxfMetadata& m = file.metadata;
    EXPECT_EQ(m.package_name, "A001_C003_0314_10h22m33s");
    // 48 kHz, 24-bit mono: 144,000 bytes a second.
    EXPECT_EQ(m.audio_bit_rate, 1'152'000u);
    EXPECT_EQ(m.bit_rate, std::nullopt);
    EXPECT_EQ(m.codec, std::nullopt);
    EXPECT_EQ(m.picture, std::nullopt);
    EXPECT_EQ(m.timecode, "10223300");
}

TEST(RealFiles, PackageNameWithASlash) {
    const MxfFile file = extract_ok(only_file(fixtures_dir() / "slash", "_V01."));
    // A POSIX file name cannot contain a slash, so this text has to come from inside the file,
    // while the track below is still read correctly.
    EXPECT_EQ(file.metadata.package_name, "Clip1 / Cam A");
    EXPECT_EQ(file.track.track_type, TrackType::Video);
    EXPECT_EQ(file.track.track_number, 1);
}

TEST(RealFiles, Failures) {
    test::TempDir dir;
    const fs::path video = only_file(fixtures_dir() / "card", "_V01.");
    // The name has a readable track token, so the content is what makes this file fail.
    test::write_file(dir / "NOTMXF_V01.mxf", "not an mxf file at all, just some text");
    // The content is a good video file, which leaves the name without a track token as the cause
    // of the failure.
    fs::copy_file(video, dir / "clip.mxf");
    // The byte 0xff never occurs in valid UTF-8. The escape ends at the underscore, which is no
    // hexadecimal digit; a digit or a letter from a to f there would be taken into it. The file
    // system must accept such a name, as the usual Linux ones do.
    fs::copy_file(video, dir / "CLIP\xff_V01.mxf");
    // Only the start of the message is compared, since a path or the parser's own detail can
    // follow it.
    struct Case {
        fs::path path;
        std::string display_start;
    };
    for (const auto& c : {Case{dir / "missing_V01.mxf", "IO error: No such file or directory (os error 2)"},
                          Case{dir / "NOTMXF_V01.mxf", "MXF native parse failed: MXF to RegXML conversion: "},
                          Case{dir / "clip.mxf", "Failed to parse metadata: Cannot parse track info from filename: clip.mxf"},
                          Case{dir / "CLIP\xff_V01.mxf", "Failed to parse metadata: Invalid filename"},
                          Case{dir.path(), "not a regular file (it is a directory): " + dir.path().string()}}) {
        auto file = extract_metadata_native(c.path);
        // Fatal, because the next line reads error(), which is there only when the extraction
        // failed.
        ASSERT_FALSE(file) << c.path;
        EXPECT_TRUE(file.error().display().starts_with(c.display_start)) << file.error().display();
    }
    // Shown on its own the error names the file; beside the file (an analysis failure, a
    // line of inspect) the text is the system's alone.
    const auto missing = extract_metadata_native(dir / "missing_V01.mxf");
    EXPECT_EQ(missing.error().display(),
              "IO error: No such file or directory (os error 2): " + (dir / "missing_V01.mxf").string());
    EXPECT_EQ(missing.error().display_beside(dir / "missing_V01.mxf"), "IO error: No such file or directory (os error 2)");
}

TEST(RealFiles, TrackLetterContradictingTheHeaderFailsTheFile) {
    test::TempDir dir;
    const fs::path video = only_file(fixtures_dir() / "card", "_V01.");
    const fs::path sound = only_file(fixtures_dir() / "card", "_A01.");
    // Each case puts real content under a chosen name. In the first two the last track token
    // contradicts the essence, and in the last two it agrees, although their identifier blocks
    // hold letters and digits of their own.
    struct Case {
        fs::path from;
        const char* name;
        const char* display;  // empty: reads fine
    };
    for (const auto& c : {
             // A lower-case "v01" is no track token: the card name's "A00" is the last one.
             Case{video, "A001C003_v01.mxf",
                  "Failed to parse metadata: the name reads A00 but the file holds picture essence"},
             Case{sound, "A001C003_240314_R1ABV01.DF338FBA_1F15001F150A9A.mxf",
                  "Failed to parse metadata: the name reads V01 but the file holds sound essence"},
             Case{video, "A001C003_240314_R1ABV01.DF338FB9_1F15001F15094V.mxf", ""},
             Case{sound, "A001C003_240314_R1ABA02.A278EE58_0F910910C8A2FA.mxf", ""},
         }) {
        // copy_file throws when the target exists, so each case needs a different name.
        fs::copy_file(c.from, dir / c.name);
        auto file = extract_metadata_native(dir / c.name);
        if (*c.display == 0) {
            EXPECT_TRUE(file) << c.name << ": " << file.error().display();
        } else {
            ASSERT_FALSE(file) << c.name;
            EXPECT_EQ(file.error().display_beside(dir / c.name), c.display);
        }
    }
}

TEST(RealFiles, HeaderRegxmlIsTheDocumentThatIsInterpreted) {
    const fs::path video = only_file(fixtures_dir() / "card", "_V01.");
    auto xml = header_regxml(video);
    ASSERT_TRUE(xml) << xml.error().display();
    // The parser gets only the text and the file's size, so equality with the direct extraction
    // shows that both routes interpret the same document. A difference in any field covered by the
    // metadata's equality fails the test.
    auto metadata = parse_regxml(*xml, fs::file_size(video));
    ASSERT_TRUE(metadata);
    EXPECT_EQ(*metadata, extract_ok(video).metadata);
}

// ---- sound ---------------------------------------------------------------------------------

TEST(RealFiles, SoundSampleRateAndBitsAgreeWithMediainfo) {
    // 24-bit sound of the A camera, 16-bit of the B camera.
    for (const auto& [folder, name, bits] : {std::tuple{"card", "_A01.", 24u}, std::tuple{"cameras/HIRES", "R2CD.A01.", 16u}}) {
        const fs::path path = only_file(fixtures_dir() / folder, name);
        const MxfMetadata m = extract_ok(path).metadata;
        EXPECT_EQ(m.audio_sample_rate, 48000.0) << path;
        EXPECT_EQ(m.audio_quantization_bits, bits) << path;
        // The template prints one line such as "48000/24"; the text is cut at the first line feed
        // before it is compared.
        const auto r = test::run_command({"mediainfo", "--Inform=Audio;%SamplingRate%/%BitDepth%", path.string()});
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "48000/" + std::to_string(bits)) << path;
    }
    const MxfMetadata video = extract_ok(only_file(fixtures_dir() / "card", "_V01.")).metadata;
    EXPECT_EQ(video.audio_sample_rate, std::nullopt);
    EXPECT_EQ(video.audio_quantization_bits, std::nullopt);
}

// ---- start timecodes ---------------------------------------------------------------------

// "01:00:00;00" -> "01000000"
std::string without_separators(std::string_view text) {
    // Dropping everything but digits also drops the ";" of drop-frame timecode, so "01:00:00;00"
    // and "01:00:00:00" compare equal. The comparisons cover the count, not the drop-frame flag.
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

// What ffprobe and mediainfo read as the file's start timecode, separators removed.
std::string ffprobe_timecode(const fs::path& file) {
    // These options make ffprobe print the bare value, without section wrappers or the key, so the
    // first line is the timecode itself.
    const auto r = test::run_command({"ffprobe", "-v", "error", "-show_entries", "format_tags=timecode", "-of",
                                      "default=noprint_wrappers=1:nokey=1", file.string()});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return without_separators(r.out.substr(0, r.out.find('\n')));
}

std::string mediainfo_timecode(const fs::path& file) {
    // mediainfo repeats the template for each track of the "Other" kind. The bar closes each
    // value, and cutting at the first bar keeps the first track's timecode.
    const auto r = test::run_command({"mediainfo", "--Inform=Other;%TimeCode_FirstFrame%|", file.string()});
    EXPECT_EQ(r.exit_status, 0) << r.err;
    return without_separators(r.out.substr(0, r.out.find('|')));
}

// The starts include edges of the count. 23595924 is the last frame of a day at 25 fps. Drop-frame
// counting at 29.97 skips frames 00 and 01 in each minute not divisible by ten, so 00010002 is the
// first label of minute one, whereas the non-drop clip starts at 00010000.
TEST(RealFiles, StartTimecodesAtEveryRateAgreeWithFfprobeAndMediainfo) {
    // The start each clip was made with (tests/fixtures/make_fixtures.sh).
    const std::pair<std::string_view, std::string_view> made[] = {
        {"TC23976_", "01000000"}, {"TC24_", "12345602"},      {"TC25_", "23595924"},
        {"TC2997_", "00010000"},  {"TC2997DF_", "10595929"},  {"TC2997DFB_", "12345602"},
        {"TC2997DFC_", "00010002"}, {"TC50_", "01000000"},    {"TC5994DF_", "23595959"},
    };
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(fixtures_dir() / "timecodes")) {
        const std::string name = entry.path().filename().string();
        const MxfFile file = extract_ok(entry.path());
        ASSERT_TRUE(file.metadata.timecode) << name;
        // The underscore that ends each prefix keeps "TC2997_" from also matching the "TC2997DF_"
        // clips, so at most one entry applies to a file.
        for (const auto& [prefix, start] : made) {
            if (name.starts_with(prefix)) {
                EXPECT_EQ(*file.metadata.timecode, start) << name;
            }
        }
        EXPECT_EQ(*file.metadata.timecode, ffprobe_timecode(entry.path())) << name;
        EXPECT_EQ(*file.metadata.timecode, mediainfo_timecode(entry.path())) << name;
        ++checked;
    }
    // Without this count an empty or incomplete folder would pass, because the loop would have
    // nothing to compare.
    EXPECT_EQ(checked, 18);  // a video and a sound file of each clip
}

// ---- DNxHD and DNxHR rasters, rates and classes ------------------------------------------

// The first line of a command's output, split at '|'.
std::vector<std::string> fields_of(const test::CommandResult& r) {
    // The result has one field more than the line has bars: "a||b" gives "a", "" and "b", and an
    // empty line gives one empty field. The fields are copies, so they outlive the command result,
    // which callers pass as a temporary.
    std::vector<std::string> fields;
    std::string_view line = std::string_view(r.out).substr(0, r.out.find('\n'));
    for (;;) {
        const auto bar = line.find('|');
        fields.emplace_back(line.substr(0, bar));
        if (bar == std::string_view::npos) return fields;
        line.remove_prefix(bar + 1);
    }
}

// Reads "30000/1001" as about 29.97003, and text without a slash as a plain number. std::stod
// throws on text that does not start with a number, so the input must be a rate.
double rational_value(std::string_view text) {
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) return std::stod(std::string(text));
    return std::stod(std::string(text.substr(0, slash))) / std::stod(std::string(text.substr(slash + 1)));
}

// "DNxHD 116" -> 116, "DNxHD 185x" -> 185; 0 when there is no number.
int class_number(std::string_view codec) {
    const auto space = codec.rfind(' ');
    if (space == std::string_view::npos) return 0;
    // For "185x" n goes 1, 18, 185 and the loop stops at the "x". For "DNxHR SQ" it stops at once
    // and gives 0, which sends the caller to a comparison of the full name.
    int n = 0;
    for (const char c : codec.substr(space + 1)) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

std::string upper(std::string text) {
    // std::toupper is undefined for negative values other than EOF, and plain char may be signed,
    // hence the cast to unsigned char first.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

TEST(RealFiles, DnxhdRastersRatesAndClassesAgreeWithMediainfoAndFfprobe) {
    struct Case {
        const char* name;  // D<name>_V01.… in fixtures/dnxhd
        const char* codec;
        // The stored lines, not the displayed ones: 1080 is kept as 1088, while 720 is already a
        // multiple of 16.
        std::uint32_t height;
        double rate;
        bool interlaced;
        // mediainfo names the class from the bit rate by a table of its own; where that table
        // disagrees with editing systems' names, or has no name, only ffprobe is compared.
        bool mediainfo_names_it = true;
    };
    // The factor for the NTSC rates: 24 * 1000 / 1001 is about 23.976. The literal 1000.0 keeps
    // the division from being done in integers.
    constexpr double ntsc = 1000.0 / 1001;
    const Case cases[] = {
        {"1080p2398_115", "DNxHD 115", 1088, 24 * ntsc, false},
        {"1080p2398_175x", "DNxHD 175x", 1088, 24 * ntsc, false},
        {"1080p24_36", "DNxHD 36", 1088, 24, false},
        {"1080p25_36", "DNxHD 36", 1088, 25, false},
        {"1080p25_185x", "DNxHD 185x", 1088, 25, false},
        {"1080p2997_220", "DNxHD 220", 1088, 30 * ntsc, false},
        {"1080p50_240", "DNxHD 240", 1088, 50, false},
        {"1080p5994_440", "DNxHD 440", 1088, 60 * ntsc, false, false},  // mediainfo: "VC-3"
        {"1080i25_120", "DNxHD 120", 1088, 25, true},
        {"1080i25_185x", "DNxHD 185x", 1088, 25, true},
        {"1080i2997_145", "DNxHD 145", 1088, 30 * ntsc, true},
        {"720p2398_60", "DNxHD 60", 720, 24 * ntsc, false},
        {"720p2398_90", "DNxHD 90", 720, 24 * ntsc, false},
        {"720p25_90", "DNxHD 90", 720, 25, false},
        {"720p2997_110", "DNxHD 110", 720, 30 * ntsc, false},
        {"720p50_120", "DNxHD 120", 720, 50, false, false},  // mediainfo: "DNxHD 115"
        {"720p5994_220x", "DNxHD 220x", 720, 60 * ntsc, false},
        {"1080p2398_HRSQ", "DNxHR SQ", 1088, 24 * ntsc, false},
        {"1080p2398_HRHQ", "DNxHR HQ", 1088, 24 * ntsc, false},
        {"1080p5994_HRLB", "DNxHR LB", 1088, 60 * ntsc, false},
    };
    for (const auto& c : cases) {
        const fs::path path = only_file(fixtures_dir() / "dnxhd", std::string("D") + c.name + "_V01.");
        const MxfFile file = extract_ok(path);
        ASSERT_TRUE(file.metadata.picture) << c.name;
        const PictureInfo& picture = *file.metadata.picture;
        EXPECT_EQ(file.metadata.codec, c.codec) << c.name;
        EXPECT_EQ(picture.height, c.height) << c.name;
        ASSERT_TRUE(picture.sample_rate) << c.name;
        EXPECT_NEAR(*picture.sample_rate, c.rate, 1e-9) << c.name;
        EXPECT_EQ(picture.frame_layout, c.interlaced ? "SeparateFields" : "FullFrame") << c.name;

        // ffprobe: the coded frame (the stored lines), the field order, the rate, the profile.
        const auto probe = fields_of(test::run_command(
            {"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
             "stream=coded_height,field_order,r_frame_rate,profile", "-of", "compact=p=0:nk=1", path.string()}));
        // Fatal, because the fields are indexed next. ffprobe prints them in its own order rather
        // than the requested one: profile, coded height, field order, rate.
        ASSERT_EQ(probe.size(), 4u) << c.name;
        // The character at index 4 separates "DNxHR" from "DNxHD". ffprobe names the HR profile in
        // capitals, as "DNXHR SQ", but gives plain "DNXHD" for the HD classes, so their class
        // number is not checked here.
        EXPECT_EQ(probe[0], c.codec[4] == 'R' ? upper(c.codec) : "DNXHD") << c.name;
        EXPECT_EQ(std::to_string(*picture.height), probe[1]) << c.name;
        // "tt" and "bb" are the interlaced orders accepted here, top or bottom field first; a
        // progressive stream gives neither.
        EXPECT_EQ(picture.frame_layout == "SeparateFields", probe[2] == "tt" || probe[2] == "bb") << c.name;
        EXPECT_NEAR(*picture.sample_rate, rational_value(probe[3]), 1e-9) << c.name;

        // mediainfo: the displayed lines (the coded ones less the coding's padding to a
        // multiple of 16), the scan type, the rate to three places, the commercial name.
        const auto info = fields_of(test::run_command(
            {"mediainfo", "--Inform=Video;%Height%|%ScanType%|%FrameRate%|%Format_Commercial%", path.string()}));
        ASSERT_EQ(info.size(), 4u) << c.name;
        // Integer division rounds up to a multiple of 16: (1080 + 15) / 16 is 68, times 16 is
        // 1088; (720 + 15) / 16 is 45, which gives 720 again.
        EXPECT_EQ(*picture.height, (std::stoul(info[0]) + 15) / 16 * 16) << c.name;
        EXPECT_EQ(picture.frame_layout == "SeparateFields", info[1] == "Interlaced") << c.name;
        // Half a unit of the third decimal: mediainfo's 23.976 differs from 24000/1001 by about
        // 0.000024.
        EXPECT_NEAR(*picture.sample_rate, std::stod(info[2]), 0.0005) << c.name;
        // Must stay after the other mediainfo checks, since it skips the rest of the loop body.
        // The flag is needed where the tolerance of 1 below is too small, as with 115 against 120,
        // or where "VC-3" yields 0.
        if (!c.mediainfo_names_it) continue;
        if (class_number(c.codec) == 0)
            EXPECT_EQ(info[3], c.codec) << c.name;
        else  // mediainfo rounds the bit rate itself: 116 where editing systems say 115
            EXPECT_LE(std::abs(class_number(info[3]) - class_number(c.codec)), 1) << c.name << ": " << info[3];
    }
}

// ---- the Labels register ----------------------------------------------------------------

TEST(Labels, RegisteredSymbols) {
    EXPECT_EQ(label_name("urn:smpte:ul:060e2b34.0401010d.04010202.03060400"), "ProResPictureCoding422HQ");
    // A registered node and a string that is no label at all give the same result, nullopt.
    EXPECT_EQ(label_name("urn:smpte:ul:060e2b34.04010101.0d010201.02010000"), std::nullopt);  // a NODE
    EXPECT_EQ(label_name("not a label"), std::nullopt);
}

TEST(Labels, UnusualOperationalPatternIsNamedByItsSymbol) {
    using namespace vesk::test;
    const std::string xml = document("urn:smpte:ul:060e2b34.04010101.0d010201.02010100",
                                     package("MaterialPackage", element("PackageName", "P")));
    // The size is 0 because no file stands behind the document; only the pattern name is checked.
    // Where CameraVideoFile expects the short "OP-Atom", this label must come out as its full
    // register symbol.
    auto metadata = parse_regxml(xml, 0);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->operational_pattern, "MXFOP2aPlaylistItemsSinglePackageUniTrackStreamInternalNoProcessing");
}

// The compression label sits in the descriptor of a source package, beside a material package
// given only a name. The test supplies no picture size or rate, so the codec name has to follow
// from the label alone.
TEST(Labels, CodecFamilyFromTheSymbolOutsideThePictureCodingNode) {
    using namespace vesk::test;
    // An essence container label whose symbol names ProRes: the family comes from the symbol,
    // the profile from the label's last group as for any ProRes label.
    const std::string xml = document(
        op_atom, package("MaterialPackage", element("PackageName", "P")) +
                     package("SourcePackage",
                             descriptor("CDCIDescriptor",
                                        {{"PictureCompression", "urn:smpte:ul:060e2b34.0401010d.0d010301.021c0100"}})));
    auto metadata = parse_regxml(xml, 0);
    ASSERT_TRUE(metadata);
    EXPECT_EQ(metadata->codec, "ProRes 422 Proxy");
}

}  // namespace
}  // namespace vesk
