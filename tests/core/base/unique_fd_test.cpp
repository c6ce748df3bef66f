/*
 * Checks who owns a file descriptor by keeping its raw number and asking the kernel about it after
 * moves, assignment, close and release.
 */
#include "core/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>

namespace vesk {
namespace {

// F_GETFD merely reads the descriptor's flags and fails on a closed number. Nothing may be opened
// between a close and this probe, since the kernel hands out the lowest free number again.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFd, MovedOwnershipClosesExactlyOnceAndAssignmentClosesWhatWasHeld) {
    UniqueFd first{::open("/dev/null", O_RDONLY | O_CLOEXEC)};
    UniqueFd second{::open("/dev/null", O_RDONLY | O_CLOEXEC)};
    const int a = first.get(), b = second.get();
    ASSERT_TRUE(first && second);
    {
        UniqueFd moved = std::move(first);
        EXPECT_FALSE(first);
        EXPECT_EQ(moved.get(), a);
        second = std::move(moved);  // b is closed, a is now second's
        EXPECT_FALSE(is_open(b));
        EXPECT_TRUE(is_open(a));
    }
    EXPECT_TRUE(is_open(a));  // the moved-from owners closed nothing
    EXPECT_EQ(second.close(), 0);
    EXPECT_FALSE(is_open(a));
    EXPECT_FALSE(second);
    EXPECT_EQ(second.close(), 0);  // nothing held, nothing to report
}

TEST(UniqueFd, ReleaseHandsTheDescriptorOverWithoutClosing) {
    UniqueFd fd{::open("/dev/null", O_RDONLY | O_CLOEXEC)};
    const int raw = fd.release();
    fd.reset();
    EXPECT_TRUE(is_open(raw));
    ::close(raw);
}

}  // namespace
}  // namespace vesk
