// Reading headers from files by offset in large first chunks must give exactly what reading the
// same bytes from memory gives, whatever the header's size and layout, and a listed file must
// give what the general route gives, failures included.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/mxf/parser.h"
#include "core/mxf/regxml/byte_reader.h"
#include "core/mxf/regxml/regxml_writer.h"
#include "core/mxf/shared_dictionary.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

// The result is eight bytes for any value, leading zeros included, so it can replace a field
// without moving what follows.
std::string be64(std::uint64_t v) {
    std::string out(8, '\0');
    for (int i = 7; i >= 0; --i, v >>= 8) out[static_cast<std::size_t>(i)] = static_cast<char>(v & 0xff);
    return out;
}

// Unchecked: the caller must make sure that eight bytes exist from `at` on.
std::uint64_t read_be64(const std::string& bytes, std::size_t at) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < 8; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

// A KLV item with a four-byte BER length.
std::string klv(const std::string& key, const std::string& value) {
    std::string out = key;
    // 0x83 announces three length bytes, so a value can have at most 16,777,215 bytes; the high
    // bits of a larger size would be lost. A value of 40,000 bytes gets the length 83 00 9c 40.
    out += '\x83';
    const auto n = value.size();
    out += static_cast<char>(n >> 16 & 0xff);
    out += static_cast<char>(n >> 8 & 0xff);
    out += static_cast<char>(n & 0xff);
    return out + value;
}

// The size is passed because the key contains zero bytes, at the first of which a string built
// from the bare literal would end.
const std::string kFillKey("\x06\x0e\x2b\x34\x01\x01\x01\x02\x03\x01\x02\x10\x01\x00\x00\x00", 16);
// A local set of a group no register knows (dark metadata), which the reader keeps reading.
const std::string kDarkSetKey("\x06\x0e\x2b\x34\x02\x53\x01\x01\x0d\x01\x01\x01\x7f\x7f\x7f\x00", 16);
const std::string kPrimerKey("\x06\x0e\x2b\x34\x02\x05\x01\x01\x0d\x01\x02\x01\x01\x05\x01\x00", 16);

// Where a KLV item starting at `at` ends.
std::size_t klv_end(const std::string& bytes, std::size_t at) {
    // For the length 83 00 9c 40 the item ends at at + 20 + 40,000. Nothing checks the result
    // against the size of the file.
    const auto first = static_cast<unsigned char>(bytes[at + 16]);
    if (first < 0x80) return at + 17 + first;
    const std::size_t n = first & 0x7f;
    std::uint64_t length = 0;
    for (std::size_t i = 0; i < n; ++i) length = length << 8 | static_cast<unsigned char>(bytes[at + 17 + i]);
    return at + 17 + n + static_cast<std::size_t>(length);
}

// The bytes of a real file (partition pack at byte 0), reshaped.
struct Header {
    std::string bytes;

    std::size_t pack_end() const { return klv_end(bytes, 0); }
    // HeaderByteCount follows the eight bytes of FooterPartition at 24, so it sits at 32 in the
    // pack's value.
    std::uint64_t header_byte_count() const { return read_be64(bytes, value_start() + 32); }
    std::size_t value_start() const {
        const auto first = static_cast<unsigned char>(bytes[16]);
        return 17 + (first < 0x80 ? 0 : (first & 0x7f));
    }
    void set_header_byte_count(std::uint64_t n) { bytes.replace(value_start() + 32, 8, be64(n)); }
    // Inserts an item at `at`, counted in the header metadata.
    Header& insert(std::size_t at, const std::string& item) {
        // `at` must not lie before pack_end(): the count is stored in the pack, and an insertion
        // ahead of it would shift the field rewritten below. Other offsets stored in the file keep
        // their old values.
        const std::uint64_t count = header_byte_count();
        bytes.insert(at, item);
        set_header_byte_count(count + item.size());
        return *this;
    }
    // Sets inserted here come right after the primer pack, before the file's own sets, so a reader
    // has to get past them to reach the rest.
    std::size_t after_primer() const { return klv_end(bytes, bytes.find(kPrimerKey)); }
};

struct Variant {
    std::string name;
    std::string bytes;
};

// Headers below, across and far beyond the first chunk, fill to skip in and out of what was
// fetched, a run-in, truncations inside the first chunk and beyond it, files shorter than the
// chunk, no HeaderByteCount, and bytes that are no MXF at all.
std::vector<Variant> variants() {
    const fs::path source = test::fixtures_dir() / "card" / "A001C003_V01.9F17E26A.mxf";
    const Header original{test::read_file(source)};
    std::vector<Variant> out;
    out.push_back({"as written", original.bytes});
    // Each property takes 4 + 257 = 261 bytes, so 40,000 bytes hold 153 of them and 67 bytes of
    // one that is cut off. Both readers have to treat that tail alike.
    const std::string dark_value(40000, '\x01');  // tag 0x0101, length 0x0101, repeated
    Header dark = original;
    dark.insert(dark.after_primer(), klv(kDarkSetKey, dark_value));
    out.push_back({"header spanning several chunks", dark.bytes});
    Header huge = original;
    huge.insert(huge.after_primer(), klv(kDarkSetKey, std::string(1500000, '\x01')));
    out.push_back({"header beyond the largest refill", huge.bytes});
    Header fill = original;
    fill.insert(fill.after_primer(), klv(kFillKey, std::string(100000, '\0')));
    out.push_back({"fill inside the header", fill.bytes});
    Header reserve = original;
    // The position is worked out before insert() raises the count, so the fill goes behind
    // everything counted so far and becomes part of the header itself.
    reserve.insert(reserve.pack_end() + reserve.header_byte_count(), klv(kFillKey, std::string(1 << 20, '\0')));
    out.push_back({"room reserved with fill at the end of the header", reserve.bytes});
    Header early_fill = original;
    early_fill.insert(early_fill.pack_end(), klv(kFillKey, std::string(20000, '\0')));
    out.push_back({"fill right after the partition pack", early_fill.bytes});
    // The zeros go in front of the finished bytes because Header's own helpers expect the
    // partition pack at byte 0.
    out.push_back({"run-in", std::string(20000, '\0') + original.bytes});
    // 30,000 bytes cannot hold the dark set's value of 40,000, so the file ends before the header
    // its count promises.
    out.push_back({"truncated beyond the first chunk", dark.bytes.substr(0, 30000)});
    out.push_back({"truncated inside the first chunk", original.bytes.substr(0, 3000)});
    // Cut exactly where the counted header ends: the metadata is whole and no essence follows.
    out.push_back({"file shorter than the first chunk", original.bytes.substr(0, original.pack_end() + original.header_byte_count())});
    // Starting from the dark variant makes the header long as well as uncounted.
    Header no_count = dark;
    no_count.set_header_byte_count(0);
    out.push_back({"no HeaderByteCount", no_count.bytes});
    Header overstated = original;
    // The count claims ten million bytes while the file below keeps 9,000, so a reader cannot take
    // the count as the amount there is to fetch.
    overstated.set_header_byte_count(10'000'000);
    out.push_back({"HeaderByteCount past the end of the file", overstated.bytes.substr(0, 9000)});
    out.push_back({"empty", ""});
    out.push_back({"text", "not an MXF file at all, just some text"});
    return out;
}

// The document or the failure text, as one string to compare.
std::string document_or_error(regxml::ByteReader& reader) {
    // The prefix keeps a failure from being equal to a document, and whatever was written to `xml`
    // before a failure is dropped.
    std::string xml;
    auto written = regxml::write_regxml(reader, *(*shared_dictionary())->dictionary, xml);
    return written ? xml : "error: " + written.error().display();
}

// Success yields just "ok", so callers compare the values themselves in a second step.
template <typename T>
std::string value_or_error(const Result<T>& result) {
    return result ? "ok" : "error: " + result.error().display();
}

TEST(FileReading, FileReaderGivesWhatMemoryGives) {
    test::TempDir dir;
    for (const auto& variant : variants()) {
        // The in-memory result sets the expectation, a failure text included: a variant that
        // cannot be read must fail with the same words from the file.
        regxml::MemoryReader memory(variant.bytes);
        const std::string expected = document_or_error(memory);
        const fs::path path = dir / "A001C003_240314_R1AB.V01.5A3C1B2D.mxf";
        test::write_file(path, variant.bytes);
        // Chunks of 1 and 7 bytes are shorter than a 16-byte key, so even the first key has to be
        // put together from more than one read.
        for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, regxml::FileReader::kFirstChunk}) {
            // Every chunk size gets its own descriptor and buffer, so nothing fetched in one round
            // can help the next.
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            std::string buffer;
            regxml::FileReader reader(fd, buffer, chunk);
            // EXPECT rather than ASSERT, so that a mismatch still reaches the close below and the
            // other chunk sizes are tried.
            EXPECT_EQ(document_or_error(reader), expected) << variant.name << ", first chunk " << chunk;
            ::close(fd);
        }
    }
}

TEST(FileReading, ListedFileGivesWhatTheGeneralRouteAndMemoryGive) {
    test::TempDir dir;
    for (const auto& variant : variants()) {
        // The name is part of the outcome: readable variants would fail on one that does not
        // parse, as clip.mxf does in the next test.
        const fs::path path = dir / "A001C003_240314_R1AB.V01.5A3C1B2D.mxf";
        test::write_file(path, variant.bytes);
        const auto listed = extract_listed_file(path);
        const auto general = extract_metadata_native(path);
        // Once the texts are equal, a good `listed` means a good `general` too, which is what
        // allows dereferencing both below.
        ASSERT_EQ(value_or_error(listed), value_or_error(general)) << variant.name;
        if (listed) {
            EXPECT_EQ(*listed, *general) << variant.name;
        }
        // This route yields the metadata alone, so it is compared with that member and not with
        // the whole file record.
        const auto memory = header_metadata_by(variant.bytes, variant.bytes.size(), HeaderRoute::Direct);
        ASSERT_EQ(value_or_error(listed), value_or_error(memory)) << variant.name;
        if (listed) {
            EXPECT_EQ(listed->metadata, *memory) << variant.name;
        }
    }
}

TEST(FileReading, ListedFileFailsAsTheGeneralRouteDoes) {
    test::TempDir dir;
    const fs::path video = test::fixtures_dir() / "card" / "A001C003_V01.9F17E26A.mxf";
    // The content is a good fixture, so the refusal expected for this copy and the next comes from
    // the name: one has no track part, the other holds a byte that is not valid UTF-8.
    fs::copy_file(video, dir / "clip.mxf");
    fs::copy_file(video, dir / "CLIP\xff_V01.mxf");
    test::write_file(dir / "NOTMXF_V01.mxf", "not an mxf file at all");
    fs::create_directory(dir / "folder_V01.mxf");
    // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a route
    // that simply opened it would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe_V01.mxf").c_str(), 0600), 0);
    const fs::path socket_path = dir / "sock_V01.mxf";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a small fixed array that a long temporary path can exceed. The strict comparison
    // leaves room for the closing zero, and the && keeps the copy and the bind from running when
    // the path does not fit; the socket case is then left out.
    const bool bound = socket_path.native().size() < sizeof address.sun_path &&
                       (socket_path.native().copy(address.sun_path, socket_path.native().size()),
                        ::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
    const fs::path locked = dir / "locked_V01.mxf";
    fs::copy_file(video, locked);
    fs::permissions(locked, fs::perms::none);
    struct Case {
        fs::path path;
        // Either "ok" or the start of the error text, without the "error: " that value_or_error()
        // puts in front.
        std::string expected_start;
    };
    std::vector<Case> cases = {
        {dir / "missing_V01.mxf", "IO error: No such file or directory (os error 2)"},
        {dir / "gone/missing_V01.mxf", "IO error: No such file or directory (os error 2)"},
        {dir / "clip.mxf/inside_V01.mxf", "IO error: Not a directory (os error 20)"},
        {dir / "folder_V01.mxf", "not a regular file (it is a directory)"},
        {dir / "pipe_V01.mxf", "not a regular file (it is a FIFO)"},
        {dir / "NOTMXF_V01.mxf", "MXF native parse failed: MXF to RegXML conversion: not an MXF file"},
        {dir / "clip.mxf", "Failed to parse metadata: Cannot parse track info from filename: clip.mxf"},
        {dir / "CLIP\xff_V01.mxf", "Failed to parse metadata: Invalid filename"},
    };
    if (bound) cases.push_back({socket_path, "not a regular file (it is a socket)"});
    // Root reads it regardless; anyone else is refused.
    cases.push_back({locked, ::geteuid() == 0 ? "ok" : "IO error: Permission denied (os error 13)"});
    for (const auto& c : cases) {
        const auto listed = extract_listed_file(c.path);
        const auto general = extract_metadata_native(c.path);
        // The two routes must agree on the full text, while the expected text is matched as a
        // start, so details may follow it.
        EXPECT_EQ(value_or_error(listed), value_or_error(general)) << c.path;
        EXPECT_TRUE(value_or_error(listed).starts_with(c.expected_start == "ok" ? "ok" : "error: " + c.expected_start))
            << value_or_error(listed);
    }
    ::close(sock);
}

TEST(FileReading, ReadingAHeaderLeavesTheAccessTime) {
    // A day and more in the past, so that even relative access times would be brought forward.
    test::TempDir dir;
    const fs::path path = dir / "A001C003_240314_R1AB.V01.5A3C1B2D.mxf";
    fs::copy_file(test::fixtures_dir() / "card" / "A001C003_V01.9F17E26A.mxf", path);
    // The first entry is the access time, the second the modification time. Setting both matters:
    // relative access times are also updated when the access time is not later than the
    // modification time.
    const timespec times[2] = {{1'700'000'000, 0}, {1'700'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    ASSERT_TRUE(extract_listed_file(path));
    struct stat st {};
    // stat reads the inode and not the content, so the check does not disturb the time it looks
    // at.
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_atim.tv_sec, 1'700'000'000);
}

}  // namespace
}  // namespace vesk
