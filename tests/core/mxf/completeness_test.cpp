// Copies that stopped half-way: the header is intact, the end of the file is not.
#include <gtest/gtest.h>

#include <cstring>

#include "core/mxf/parser.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using test::fixtures_dir;

// Takes the first entry whose name contains the track text. Directory order is unspecified, so the
// text should match one file in the folder. Without a match the failure is recorded but the test
// runs on with an empty path.
fs::path fixture(const fs::path& folder, std::string_view track) {
    for (const auto& entry : fs::directory_iterator(fixtures_dir() / folder))
        if (entry.path().filename().string().find(track) != std::string::npos) return entry.path();
    ADD_FAILURE() << "no " << track << " file in " << folder;
    return {};
}

// A KLV item of a file held in memory.
struct Item {
    // Offsets count from the start of the file: `at` is the key, `value_at` the value.
    // `length_bytes` is the size of the whole length field, its first byte included, and `length`
    // the size of the value.
    std::size_t at, length_bytes, value_at, length;
};

std::vector<Item> items_of(const std::string& bytes) {
    std::vector<Item> items;
    // 17 bytes are the least an item needs: a 16-byte key and one length byte. A shorter tail is
    // ignored.
    for (std::size_t at = 0; at + 17 <= bytes.size();) {
        const auto first = static_cast<unsigned char>(bytes[at + 16]);
        // Below 0x80 the first length byte is the length itself; otherwise its low seven bits say
        // how many length bytes follow. For 83 00 01 00, extra is 3, the length 256 and the value
        // starts at at + 20.
        const std::size_t extra = first < 0x80 ? 0 : first & 0x7f;
        std::size_t length = first < 0x80 ? first : 0;
        for (std::size_t i = 0; i < extra; ++i) length = length << 8 | static_cast<unsigned char>(bytes[at + 17 + i]);
        items.push_back({at, 1 + extra, at + 17 + extra, length});
        at += 17 + extra + length;
    }
    return items;
}

void put_be64(std::string& bytes, std::size_t at, std::uint64_t value) {
    // Overwrites eight bytes in place, lowest byte last, so no offset in the file moves.
    for (int i = 7; i >= 0; --i, value >>= 8) bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(value & 0xff);
}

// Byte 7 of the key, the registry version, is left out of the comparison, as are the bytes after
// the twelfth.
bool is_essence(const std::string& bytes, const Item& item) {
    return std::memcmp(bytes.data() + item.at, "\x06\x0e\x2b\x34\x01\x02\x01", 7) == 0 &&
           std::memcmp(bytes.data() + item.at + 8, "\x0d\x01\x03\x01", 4) == 0;
}

// The file with only the first half of its essence, everything after it moved up and every
// pointer to the footer partition (in the header partition, the footer itself and the random
// index pack) mended: a well-formed file whose essence is shorter than its index counts.
std::string with_half_its_essence(std::string bytes) {
    const auto items = items_of(bytes);
    const Item* essence = nullptr;
    // With several essence items the last one is kept.
    for (const auto& item : items)
        if (is_essence(bytes, item)) essence = &item;
    if (!essence) return {};
    const std::size_t kept = essence->length / 2;
    // The new length is written over the old one in a field of the same size, so the value still
    // starts where it did. With length_bytes 4, the three bytes take the shifts 16, 8 and 0.
    for (std::size_t i = 0; i + 1 < essence->length_bytes; ++i)
        bytes[essence->at + 17 + i] = static_cast<char>((kept >> (8 * (essence->length_bytes - 2 - i))) & 0xff);
    bytes.erase(essence->value_at + kept, essence->length - kept);
    // The cut shifted everything behind the essence, so the items are walked again; offsets from
    // the first walk no longer hold there.
    const auto moved = items_of(bytes);
    std::size_t footer = 0;
    for (const auto& item : moved)
        if (std::memcmp(bytes.data() + item.at, "\x06\x0e\x2b\x34\x02\x05\x01\x01\x0d\x01\x02\x01\x01\x04", 14) == 0)
            footer = item.at;
    // A partition pack's value opens with two 2-byte versions and a 4-byte grid size, which puts
    // ThisPartition at 8, PreviousPartition at 16 and FooterPartition at 24.
    put_be64(bytes, moved.front().value_at + 24, footer);  // header partition: FooterPartition
    for (const auto& item : moved)
        if (item.at == footer) put_be64(bytes, item.value_at + 8, footer);  // ThisPartition
    // The pack ends with the last entry's 8-byte offset and a 4-byte overall length, hence 12 back
    // from the end.
    put_be64(bytes, bytes.size() - 12, footer);  // the random index pack's last entry
    return bytes;
}

MxfFile read_ok(const fs::path& path) {
    auto file = extract_metadata_native(path);
    // A failed read is recorded without stopping the test, and the caller goes on with an empty
    // MxfFile.
    EXPECT_TRUE(file) << path << ": " << (file ? "" : file.error().display());
    return file ? *file : MxfFile{};
}

TEST(Completeness, WholeFilesAreComplete) {
    for (const auto& [folder, track] : {std::pair{"card", "_V01."}, std::pair{"card", "_A02."},
                                        std::pair{"cameras/HIRES", "R2CD.A01."}, std::pair{"dnxhd", "1080i25_120"}}) {
        const MxfFile file = read_ok(fixture(folder, track));
        EXPECT_TRUE(file.complete()) << folder << track << ": " << file.incomplete_reason.value_or("");
    }
}

TEST(Completeness, TruncatedCopiesAreFlaggedAndStillRead) {
    test::TempDir dir;
    struct Case {
        const char* folder;
        const char* track;
        double kept;  // share of the file's bytes
        int cut;      // bytes taken off the end after that
        const char* reason;
    };
    // The second case loses just the last four bytes, the overall length that closes the random
    // index pack.
    for (const auto& c : {
             Case{"card", "_V01.", 0.5, 0, "the file ends without its random index pack"},
             Case{"card", "_V01.", 1, 4, "the file ends without its random index pack"},
             Case{"card", "_A01.", 0.9, 0, "the file ends without its random index pack"},
             Case{"dnxhd", "720p5994_220x", 0.3, 0, "the file ends without its random index pack"},
         }) {
        const std::string bytes = test::read_file(fixture(c.folder, c.track));
        const auto size = static_cast<std::size_t>(static_cast<double>(bytes.size()) * c.kept) - c.cut;
        const fs::path copy = dir / fixture(c.folder, c.track).filename();
        test::write_file(copy, bytes.substr(0, size));
        const MxfFile file = read_ok(copy);
        EXPECT_FALSE(file.complete()) << copy;
        EXPECT_EQ(file.incomplete_reason, c.reason) << copy;
        EXPECT_FALSE(file.metadata.package_name.empty());
        fs::remove(copy);
    }
}

TEST(Completeness, FooterMissingBeforeAnIntactRandomIndexPack) {
    // The footer partition cut out, the random index pack kept at the end.
    test::TempDir dir;
    const fs::path source = fixture("card", "_V01.");
    std::string bytes = test::read_file(source);
    const auto items = items_of(bytes);
    const Item& rip = items.back();
    std::size_t footer = 0;
    // Byte 13 of a partition pack key tells its kind, 4 being the footer; byte 4 keeps out keys of
    // other categories.
    for (const auto& item : items)
        if (static_cast<unsigned char>(bytes[item.at + 13]) == 0x04 && bytes[item.at + 4] == 0x02) footer = item.at;
    // Offset 0 can stand for "not found" because the file's first item is there.
    ASSERT_NE(footer, 0u);
    // Drops everything from the footer up to the random index pack, so whatever lies between them
    // goes too. Both offsets refer to the bytes before the cut.
    bytes = bytes.substr(0, footer) + bytes.substr(rip.at);
    test::write_file(dir / source.filename(), bytes);
    EXPECT_EQ(read_ok(dir / source.filename()).incomplete_reason, "the file has no footer partition");
}

TEST(Completeness, EssenceShorterThanItsIndexCounts) {
    test::TempDir dir;
    for (const char* track : {"_V01.", "_A01."}) {
        const fs::path source = fixture("card", track);
        const std::string shortened = with_half_its_essence(test::read_file(source));
        ASSERT_FALSE(shortened.empty()) << track;
        test::write_file(dir / source.filename(), shortened);
        const MxfFile file = read_ok(dir / source.filename());
        ASSERT_TRUE(file.incomplete_reason) << track;
        // Start and end are matched separately, which leaves the figures between them open.
        EXPECT_TRUE(file.incomplete_reason->starts_with("the essence holds ")) << *file.incomplete_reason;
        EXPECT_TRUE(file.incomplete_reason->ends_with(" bytes its index counts")) << *file.incomplete_reason;
    }
}

}  // namespace
}  // namespace vesk
