// A copy cut short (the process killed mid-file) must not leave a partial file under the
// target's name, where it would pass for a finished copy. The source is a FIFO, so the test
// decides exactly how far the copy has got.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/rollback/file_operation.h"
#include "tests/support/test_support.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A child process copying from a FIFO the test writes into.
class CopyFromFifo {
public:
    // Without unnamed files, the copy takes the way of file systems that make none (exFAT).
    CopyFromFifo(const fs::path& fifo, const fs::path& target, bool unnamed_files = true) {
        if (::mkfifo(fifo.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo";
        pid_ = ::fork();
        if (pid_ == 0) {
            if (!unnamed_files) ::setenv("VESK_TEST_NO_UNNAMED_FILES", "1", 1);
            auto copied = copy_file_exclusive(fifo, target);
            ::_exit(copied ? 0 : copied.error().os_error());
        }
        writer_ = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // blocks until the child opens it
    }
    ~CopyFromFifo() {
        if (writer_ >= 0) ::close(writer_);
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    // Writes bytes and waits until the child has read them all.
    void feed(const std::string& bytes) {
        ASSERT_EQ(::write(writer_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        int pending = 1;
        for (int i = 0; i < 5000 && pending > 0; ++i) {
            ASSERT_EQ(::ioctl(writer_, FIONREAD, &pending), 0);
            if (pending > 0) std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(pending, 0) << "the copy did not read";
        std::this_thread::sleep_for(20ms);  // and has written them out
    }

    void kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        reaped_ = true;
    }

    // Ends the source and returns copy_file_exclusive's result.
    int finish() {
        ::close(std::exchange(writer_, -1));
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int writer_ = -1;
    bool reaped_ = false;
};

std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class InterruptedCopy : public ::testing::TestWithParam<bool> {};

TEST_P(InterruptedCopy, KilledMidFileLeavesNothingUnderTheTargetName) {
    test::TempDir dir;
    fs::create_directories(dir / "dest");
    CopyFromFifo copy(dir / "source.mxf", dir / "dest" / "CLIP_V01.mxf", GetParam());
    copy.feed(std::string(256 * 1024, 'x'));
    EXPECT_FALSE(fs::exists(dir / "dest" / "CLIP_V01.mxf")) << "a partial copy is visible under the final name";
    copy.kill();
    const auto left = names_in(dir / "dest");
    if (GetParam()) {
        EXPECT_TRUE(left.empty());
    } else {  // only the hidden partial file, which is no media name
        ASSERT_EQ(left.size(), 1u);
        EXPECT_TRUE(left[0].starts_with(".vesk-partial-")) << left[0];
    }
}

TEST_P(InterruptedCopy, FinishedCopyAppearsWholeAndATargetTakenMeanwhileIsKept) {
    test::TempDir dir;
    {
        CopyFromFifo copy(dir / "a.mxf", dir / "copy_a.mxf", GetParam());
        copy.feed("first half ");
        copy.feed("second half");
        EXPECT_EQ(copy.finish(), 0);
        EXPECT_EQ(test::read_file(dir / "copy_a.mxf"), "first half second half");
    }
    {
        CopyFromFifo copy(dir / "b.mxf", dir / "copy_b.mxf", GetParam());
        copy.feed("essence");
        test::write_file(dir / "copy_b.mxf", "another file");  // appears while the copy runs
        EXPECT_EQ(copy.finish(), EEXIST);
        EXPECT_EQ(test::read_file(dir / "copy_b.mxf"), "another file");
    }
    EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"a.mxf", "b.mxf", "copy_a.mxf", "copy_b.mxf"}));
}

INSTANTIATE_TEST_SUITE_P(FileSystems, InterruptedCopy, ::testing::Bool(), [](const auto& test_info) {
    return test_info.param ? std::string("UnnamedFiles") : std::string("NoUnnamedFiles");
});

}  // namespace
}  // namespace vesk
