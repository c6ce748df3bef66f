// The direct route from the parsed header sets to the fields must give exactly what writing the
// RegXML document and reading it back gives: the same MxfFile field by field for every fixture,
// and the same metadata or the same failure text for damaged and odd headers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "core/mxf/parser.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

// "ok" results compare as values, failures as the text a user would read.
template <typename T>
void expect_same(const Result<T>& direct, const Result<T>& text, const std::string& what) {
    ASSERT_EQ(direct.has_value(), text.has_value())
        << what << ": " << (direct ? text.error().display() : direct.error().display());
    if (direct)
        EXPECT_EQ(*direct, *text) << what;
    else
        EXPECT_EQ(direct.error().display(), text.error().display()) << what;
}

std::vector<fs::path> fixture_files() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(test::fixtures_dir()))
        if (entry.is_regular_file() && entry.path().extension() == ".mxf") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(HeaderRoute, EveryFixtureGivesTheSameFile) {
    const auto files = fixture_files();
    ASSERT_GE(files.size(), 20u);
    for (const auto& path : files)
        expect_same(extract_metadata_by(path, HeaderRoute::Direct), extract_metadata_by(path, HeaderRoute::ThroughRegXml),
                    path.string());
    // Failures before and after reading the header, too.
    test::TempDir dir;
    test::write_file(dir / "._A001C003_V01.mxf", "not MXF at all");
    fs::copy_file(files.front(), dir / "no_track_here.mxf");
    for (const fs::path& path : {dir / "._A001C003_V01.mxf", dir / "no_track_here.mxf", dir / "gone_V01.mxf"})
        expect_same(extract_metadata_by(path, HeaderRoute::Direct), extract_metadata_by(path, HeaderRoute::ThroughRegXml),
                    path.string());
}

// UTF-16 text of the package name as ffmpeg writes it (big-endian), to plant odd characters.
std::size_t find_utf16(const std::string& bytes, const std::string& ascii) {
    std::string wide;
    for (char c : ascii) wide += std::string{'\0', c};
    return bytes.find(wide);
}

TEST(HeaderRoute, TextsTheDocumentWouldChangeAgree) {
    // Escaped characters, a carriage return, markup characters, a lone surrogate and a
    // non-character in the package name: some of these the document writes differently from
    // the value, and the fields must still match.
    const fs::path source = test::fixtures_dir() / "card" / "A001C003_V01.9F17E26A.mxf";
    const std::string original = read_bytes(source);
    const std::size_t at = find_utf16(original, "A001_C003");
    ASSERT_NE(at, std::string::npos);
    const std::vector<std::string> planted = {std::string("\x00\x01", 2), std::string("\x00\r", 2),
                                              std::string("\x00&", 2),    std::string("\x00<", 2),
                                              std::string("\xD8\x00", 2), std::string("\xFF\xFE", 2),
                                              std::string("\x00$", 2),    std::string("\x00\t", 2)};
    for (const auto& unit : planted) {
        std::string bytes = original;
        bytes.replace(at + 2, 2, unit);
        const auto size = static_cast<std::uint64_t>(bytes.size());
        expect_same(header_metadata_by(bytes, size, HeaderRoute::Direct),
                    header_metadata_by(bytes, size, HeaderRoute::ThroughRegXml), "planted unit");
    }
}

TEST(HeaderRoute, FuzzedHeadersAgree) {
    // Deterministic damage to the first 16 KiB of a few fixtures: flipped bits, overwritten
    // bytes, zeroed runs, truncation. Most inputs still parse; many fail; both routes must give
    // the same metadata or the same failure text for every one.
    const auto files = fixture_files();
    std::mt19937 random(20240314);
    std::size_t ok = 0, failed = 0;
    for (std::size_t f = 0; f < files.size(); f += 3) {
        const std::string original = read_bytes(files[f]);
        const std::size_t span = std::min<std::size_t>(original.size(), 16384);
        for (int round = 0; round < 150; ++round) {
            std::string bytes = original;
            const int edits = 1 + static_cast<int>(random() % 4);
            for (int e = 0; e < edits; ++e) {
                const std::size_t at = random() % span;
                switch (random() % 4) {
                    case 0: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (random() % 8))); break;
                    case 1: bytes[at] = static_cast<char>(random()); break;
                    case 2: std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), std::min<std::size_t>(16, span - at), '\0'); break;
                    default: bytes.resize(std::max<std::size_t>(at, 1)); break;
                }
            }
            const auto size = static_cast<std::uint64_t>(original.size());
            const auto direct = header_metadata_by(bytes, size, HeaderRoute::Direct);
            expect_same(direct, header_metadata_by(bytes, size, HeaderRoute::ThroughRegXml),
                        files[f].filename().string() + " round " + std::to_string(round));
            (direct ? ok : failed) += 1;
        }
    }
    // Both outcomes were exercised.
    EXPECT_GT(ok, 50u);
    EXPECT_GT(failed, 50u);
}

}  // namespace
}  // namespace vesk
