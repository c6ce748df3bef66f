#pragma once
// Small helpers shared by the test suites: scratch folders, the fixture media and the CLI.
#include <filesystem>
#include <string>
#include <vector>

namespace vesk::test {

// A fresh folder under the system temp dir, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& p) const { return path_ / p; }

private:
    std::filesystem::path path_;
};

// Folder of the ffmpeg-made fixture media (VESK_FIXTURES_DIR, else the build's fixtures folder).
std::filesystem::path fixtures_dir();

// Path of the built vesk-cli (VESK_CLI).
std::filesystem::path cli_path();

struct CommandResult {
    int exit_status = -1;
    std::string out;
    std::string err;
};
// Runs argv[0] with the arguments, no shell involved; captures stdout and stderr.
CommandResult run_command(const std::vector<std::string>& argv);

void write_file(const std::filesystem::path& p, const std::string& content);
std::string read_file(const std::filesystem::path& p);

}  // namespace vesk::test
