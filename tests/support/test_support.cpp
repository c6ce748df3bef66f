/*
 * Gives the tests a scratch folder that cleans up after itself, the places of the fixtures and the
 * command-line program, whole-file reading and writing, and a way to run a program and collect its
 * output. The two places come from an environment variable first, then a build-time default, then
 * a plain relative name.
 */
#include "tests/support/test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace vesk::test {

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "vesk-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable buffer, and the string
    // holds the final path afterwards.
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    // The calls below report through this code instead of throwing, since an exception leaving a
    // destructor would end the program.
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // The iterator enters a folder on the next increment, so the permissions are in place
        // before its content is listed.
        if (it->is_directory(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path fixtures_dir() {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("VESK_FIXTURES_DIR"); env && *env) return env;
#ifdef VESK_FIXTURES_DIR_DEFAULT
    return VESK_FIXTURES_DIR_DEFAULT;
#else
    return "fixtures";
#endif
}

std::filesystem::path cli_path() {
    if (const char* env = std::getenv("VESK_CLI"); env && *env) return env;
#ifdef VESK_CLI_DEFAULT
    return VESK_CLI_DEFAULT;
#else
    return "vesk-cli";
#endif
}

CommandResult run_command(const std::vector<std::string>& argv) {
    int out_pipe[2], err_pipe[2];
    // Close-on-exec keeps the pipes' own descriptors out of the child; the copies made on 1 and 2
    // below do not carry the flag and stay open there.
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held a write end, the reads below would never see end of file and the loop
    // would not finish.
    close(out_pipe[1]);
    close(err_pipe[1]);
    CommandResult result;
    // posix_spawnp returns the error number itself; exit_status keeps its initial -1 in this case.
    if (rc != 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        result.err = "spawn failed";
        return result;
    }
    // Both pipes are watched together: reading one to its end first could hang, with the child
    // blocked on the other once that is full.
    pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open_count = 2;
    char buffer[65536];
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) break;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fds[i].fd);
                // poll skips negative descriptors, so the finished pipe no longer wakes the loop.
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal is reported the way shells do it: signal 9 gives 137.
    result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

void write_file(const std::filesystem::path& p, const std::string& content) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + p.string());
}

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    // A file that cannot be opened reads as an empty string.
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace vesk::test
