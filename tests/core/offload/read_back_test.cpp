// Reading a copy back from its drive: O_DIRECT where the file system allows it, dropped pages
// confirmed by mincore where it does not, and "cache" where neither proves the drive was read.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <random>

#include "core/offload/multi_hasher.h"
#include "core/offload/page_cache.h"
#include "core/offload/read_back.h"
#include "tests/core/offload/scratch_drive.h"
#include "tests/support/test_support.h"

namespace vesk::offload {
namespace {

namespace fs = std::filesystem;
using test::DiskFolder;
using test::ScratchDrive;
using test::TempDir;

std::string random_bytes(std::size_t size, unsigned seed = 7) {
    std::mt19937_64 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    return bytes;
}

const HashFormats formats = {HashFormat::md5, HashFormat::xxh64};

// Writes the bytes durably, as the copy path leaves a copy before it reads it back.
void write_synced(const fs::path& path, const std::string& bytes) {
    test::write_file(path, bytes);
    int fd = ::open(path.c_str(), O_RDONLY);
    ::fsync(fd);
    ::close(fd);
}

TEST(ReadBack, DirectReadsHashEverySizeWhole) {
    DiskFolder dir;
    if (!dir.ready()) GTEST_SKIP() << dir.why_not();
    const std::size_t mib = std::size_t{1} << 20;
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4096}, std::size_t{4097},
                             8 * mib, 8 * mib + 4096 + 3, 17 * mib + 511}) {
        const auto file = dir / "A001C003_240314_R1ABV01.DF338FB9_1F15001F15094V.mxf";
        const std::string bytes = random_bytes(size, static_cast<unsigned>(size));
        write_synced(file, bytes);
        std::uint64_t last_progress = 0;
        auto back = read_back(file, formats, {.on_progress = [&](std::uint64_t n) { last_progress = n; }});
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(back->kind, ReadBackKind::direct) << size;
        EXPECT_EQ(back->size, size);
        EXPECT_EQ(back->digests, hash_bytes(formats, bytes)) << size;
        EXPECT_EQ(last_progress, size);
    }
}

TEST(ReadBack, WithoutDirectReadsTheDriveOnceNoPageIsLeftInMemory) {
    DiskFolder dir;
    if (!dir.ready()) GTEST_SKIP() << dir.why_not();
    const auto file = dir / "A001C003_240314_R1AB.V01.5F1A2B.mxf";
    const std::string bytes = random_bytes(3 << 20);
    write_synced(file, bytes);

    auto back = read_back(file, formats, {.direct = false});
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->kind, ReadBackKind::evicted);
    EXPECT_EQ(back->digests, hash_bytes(formats, bytes));
    // The pages read are dropped again rather than left to crowd the cache.
    int fd = ::open(file.c_str(), O_RDONLY);
    EXPECT_EQ(count_resident_pages(fd, bytes.size()), 0u);
    ::close(fd);
}

TEST(ReadBack, AFileKeptMappedIsOnlyReadFromCache) {
    DiskFolder dir;
    if (!dir.ready()) GTEST_SKIP() << dir.why_not();
    const auto file = dir / "A001C003_240314_R1AB.A01.5F1A2B.mxf";
    const std::string bytes = random_bytes(1 << 20);
    write_synced(file, bytes);
    // Another program holds the file mapped and has touched its pages: the kernel keeps them.
    int fd = ::open(file.c_str(), O_RDONLY);
    auto* mapping = static_cast<const char*>(::mmap(nullptr, bytes.size(), PROT_READ, MAP_SHARED, fd, 0));
    ASSERT_NE(mapping, MAP_FAILED);
    unsigned sum = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 4096) sum += static_cast<unsigned char>(mapping[i]);

    auto cached = read_back(file, formats, {.direct = false});
    ASSERT_TRUE(cached) << cached.error();
    EXPECT_EQ(cached->kind, ReadBackKind::cache);
    EXPECT_FALSE(read_from_media(cached->kind));
    EXPECT_EQ(read_back_kind_text(cached->kind), "read back from cache, not verified from the media");
    EXPECT_EQ(cached->digests, hash_bytes(formats, bytes));  // hashed all the same

    // O_DIRECT goes past the mapped pages to the drive.
    auto direct = read_back(file, formats);
    ASSERT_TRUE(direct) << direct.error();
    EXPECT_EQ(direct->kind, ReadBackKind::direct);

    ::munmap(const_cast<char*>(mapping), bytes.size());
    ::close(fd);
    auto after = read_back(file, formats, {.direct = false});
    ASSERT_TRUE(after) << after.error();
    EXPECT_EQ(after->kind, ReadBackKind::evicted) << sum;
}

TEST(ReadBack, AFileSystemThatRefusesDirectIOAndLivesInMemoryIsReadFromCache) {
    ScratchDrive drive("ramfs");
    if (!drive.mounted()) GTEST_SKIP() << drive.why_not();
    const auto file = drive.mount_point() / "A002C001_240315_R2CD.V01.mxf";
    const std::string bytes = random_bytes(2 << 20);
    write_synced(file, bytes);
    EXPECT_LT(::open(file.c_str(), O_RDONLY | O_DIRECT), 0) << "ramfs took O_DIRECT";

    auto back = read_back(file, formats);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->kind, ReadBackKind::cache);
    EXPECT_EQ(back->digests, hash_bytes(formats, bytes));
}

TEST(ReadBack, TmpfsIsNeverTakenForADrive) {
    // Kernels before 6.6 refuse O_DIRECT on tmpfs, later ones take it; either way the file is
    // only in memory and gone at the next restart.
    ScratchDrive drive("tmpfs");
    if (!drive.mounted()) GTEST_SKIP() << drive.why_not();
    const auto file = drive.mount_point() / "A002C001_240315_R2CD.A02.mxf";
    const std::string bytes = random_bytes(1 << 20);
    write_synced(file, bytes);
    for (bool direct : {true, false}) {
        auto back = read_back(file, formats, {.direct = direct});
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(back->kind, ReadBackKind::cache) << direct;
        EXPECT_EQ(back->digests, hash_bytes(formats, bytes));
    }
}

TEST(ReadBack, AFuseFileSystemIsNeverTakenForTheDrive) {
    // Its daemon may answer from a cache of its own (bindfs: the page cache of the folder below),
    // so even a read the kernel lets through with O_DIRECT proves nothing about the drive.
    ScratchDrive drive("fuse");
    if (!drive.mounted()) GTEST_SKIP() << drive.why_not();
    const auto file = drive.mount_point() / "A001C003_240314_R1ABV01.DF338FB9_1F15001F15094V.mxf";
    const std::string bytes = random_bytes((5 << 20) + 123);
    write_synced(file, bytes);
    for (bool direct : {true, false}) {
        auto back = read_back(file, formats, {.direct = direct});
        ASSERT_TRUE(back) << back.error();
        EXPECT_EQ(back->kind, ReadBackKind::cache) << direct;
        EXPECT_EQ(back->digests, hash_bytes(formats, bytes));
        EXPECT_EQ(back->size, bytes.size());
    }
}

TEST(ReadBack, BytesChangedOnTheDriveBehindThePageCacheAreCaught) {
    ScratchDrive drive("ext4");
    if (!drive.mounted()) GTEST_SKIP() << drive.why_not();
    const auto file = drive.mount_point() / "A001C003_240314_R1AB.V01.DF338FB9.mxf";
    const std::string bytes = random_bytes(4 << 20);
    write_synced(file, bytes);
    const Digests written = hash_bytes(formats, bytes);

    // One block goes bad on the drive while the kernel still holds the pages as written.
    const std::uint64_t at = drive.image_offset_of(file, 1 << 20);
    drive.write_into_image(at, std::string(4096, '\xEE'));
    std::string damaged = bytes;
    damaged.replace(1 << 20, 4096, std::string(4096, '\xEE'));

    // A plain read still sees what was written: it would call the copy good.
    EXPECT_EQ(test::read_file(file), bytes);

    auto direct = read_back(file, formats);
    ASSERT_TRUE(direct) << direct.error();
    EXPECT_EQ(direct->kind, ReadBackKind::direct);
    EXPECT_EQ(direct->digests, hash_bytes(formats, damaged));
    EXPECT_NE(direct->digests, written);

    auto evicted = read_back(file, formats, {.direct = false});
    ASSERT_TRUE(evicted) << evicted.error();
    EXPECT_EQ(evicted->kind, ReadBackKind::evicted);
    EXPECT_EQ(evicted->digests, hash_bytes(formats, damaged));
}

TEST(ReadBack, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    auto folder = read_back(dir.path(), formats);
    ASSERT_FALSE(folder);
    EXPECT_NE(folder.error().display().find("not a regular file"), std::string::npos) << folder.error();
    auto missing = read_back(dir / "gone.mxf", formats);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().os_error(), ENOENT);
}

}  // namespace
}  // namespace vesk::offload
