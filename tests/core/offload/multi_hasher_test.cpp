// The streaming hasher against published vectors and against the tools the field checks with
// (xxhsum, md5sum, sha1sum), on a file fed in uneven chunks.
#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "core/offload/c4_id.h"
#include "core/offload/multi_hasher.h"
#include "tests/support/test_support.h"

namespace vesk::offload {
namespace {

using test::TempDir;

struct Vector {
    HashFormat format;
    std::string input;
    std::string expected;
};

TEST(MultiHasher, MatchesPublishedVectors) {
    const std::vector<Vector> vectors = {
        {HashFormat::md5, "", "d41d8cd98f00b204e9800998ecf8427e"},
        {HashFormat::md5, "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {HashFormat::sha1, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {HashFormat::xxh64, "", "ef46db3751d8e999"},
        {HashFormat::xxh64, "abc", "44bc2cf5ad770999"},
        {HashFormat::xxh3, "abc", "78af5f94892f3950"},
        {HashFormat::xxh128, "abc", "06b05ab6733a618578af5f94892f3950"},
        // C4 ids as the ST 2114 implementations publish them.
        {HashFormat::c4, "", "c459dsjfscH38cYeXXYogktxf4Cd9ibshE3BHUo6a58hBXmRQdZrAkZzsWcbWtDg5oQstpDuni4Hirj75GEmTc1sFT"},
        {HashFormat::c4, "foo", "c45xZeXwMSpqXjpDumcHMA6mhoAmGHkUo7r9WmN2UgSEQzj9KjgseaQdkEJ11fGb5S1WEENcV3q8RFWwEeVpC7Fjk2"},
        {HashFormat::c4, "alfa", "c43zYcLni5LF9rR4Lg4B8h3Jp8SBwjcnyyeh4bc6gTPHndKuKdjUWx1kJPYhZxYt3zV6tQXpDs2shPsPYjgG81wZM1"},
    };
    for (const auto& v : vectors) {
        const Digests digests = hash_bytes({v.format}, v.input);
        ASSERT_EQ(digests.size(), 1u);
        EXPECT_EQ(digests[0].text, v.expected) << hash_format_name(v.format) << " of \"" << v.input << "\"";
    }
    EXPECT_EQ(c4_id_of("foo"), hash_bytes({HashFormat::c4}, "foo")[0].text);
}

TEST(MultiHasher, C4IdsAreAlwaysNinetyCharactersAndPadWithOnes) {
    // A digest of all zeros is the number 0: every digit is the alphabet's zero.
    EXPECT_EQ(c4_id_from_sha512({}), "c4" + std::string(88, '1'));
    std::array<std::uint8_t, 64> one{};
    one[63] = 1;
    EXPECT_EQ(c4_id_from_sha512(one), "c4" + std::string(87, '1') + "2");
    std::array<std::uint8_t, 64> most{};
    most.fill(0xff);
    EXPECT_EQ(c4_id_from_sha512(most).size(), c4_id_length);
}

// A hash as a checksum tool prints it: "HASH  FILE" or, in BSD style, "ALGO (FILE) = HASH".
std::string tool_hash(const std::vector<std::string>& argv) {
    const auto r = test::run_command(argv);
    EXPECT_EQ(r.exit_status, 0) << r.err;
    const auto equals = r.out.find(" = ");
    if (equals != std::string::npos) return r.out.substr(equals + 3, r.out.find('\n') - equals - 3);
    return r.out.substr(0, r.out.find(' '));
}

bool have_tool(const std::string& name) { return test::run_command({"sh", "-c", "command -v " + name}).exit_status == 0; }

TEST(MultiHasher, OneStreamGivesWhatEachToolPrints) {
    for (const char* tool : {"xxhsum", "md5sum", "sha1sum"})
        if (!have_tool(tool)) GTEST_SKIP() << tool << " is not installed (package xxhash / coreutils)";
    TempDir dir;
    // Odd sizes around the internal block sizes of the xxHash family and of the digests, a few
    // megabytes long, fed in chunks of changing length.
    std::mt19937_64 random(22);
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const auto file = dir / "A001C003_240314_R1AB.V01.DF338FB9.mxf";
    test::write_file(file, bytes);

    MultiHasher hasher({HashFormat::xxh64, HashFormat::md5, HashFormat::xxh3, HashFormat::sha1, HashFormat::xxh128,
                        HashFormat::c4});
    for (std::size_t offset = 0, step = 1; offset < bytes.size(); offset += step, step = step * 3 % 65537 + 1)
        hasher.update(std::string_view(bytes).substr(offset, step));
    const Digests digests = hasher.finish();

    const std::string path = file.string();
    ASSERT_EQ(digests.size(), 6u);
    EXPECT_EQ(digests[0].format, HashFormat::c4);  // manifest order
    EXPECT_EQ(digests[0].text, c4_id_of(bytes));
    EXPECT_EQ(*digest_of(digests, HashFormat::md5), tool_hash({"md5sum", path}));
    EXPECT_EQ(*digest_of(digests, HashFormat::sha1), tool_hash({"sha1sum", path}));
    EXPECT_EQ(*digest_of(digests, HashFormat::xxh128), tool_hash({"xxhsum", "-H2", path}));
    EXPECT_EQ(*digest_of(digests, HashFormat::xxh3), tool_hash({"xxhsum", "-H3", path}));
    EXPECT_EQ(*digest_of(digests, HashFormat::xxh64), tool_hash({"xxhsum", "-H1", path}));

    // Fed in one large piece, the slow formats hash it side by side: the same digests.
    EXPECT_EQ(hash_bytes(hasher.formats(), bytes), digests);

    // The hasher starts over after finish(): the next stream is hashed on its own.
    hasher.update(std::string_view("abc"));
    EXPECT_EQ(hasher.finish(), hash_bytes(hasher.formats(), "abc"));
}

TEST(HashFormats, ListsParseIntoManifestOrder) {
    EXPECT_EQ(parse_hash_formats("xxh64"), HashFormats{HashFormat::xxh64});
    EXPECT_EQ(parse_hash_formats("xxh64,md5,c4,md5"),
              (HashFormats{HashFormat::c4, HashFormat::md5, HashFormat::xxh64}));
    for (const char* refused : {"", "xxh32", "MD5", "xxh64,", ",md5", "xxh64 md5"}) {
        const auto parsed = parse_hash_formats(refused);
        ASSERT_FALSE(parsed) << refused;
        EXPECT_NE(parsed.error().display().find("hash formats: c4, md5, sha1, xxh128, xxh3, xxh64"),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace vesk::offload
