/*
 * Keeps one error number for standard output, shared by writing, flushing and closing; once it is
 * set, writes and flushes return at once, and finish_output turns it into the exit status.
 */
#include "tools/vesk-cli/standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tools/vesk-cli/command.h"

namespace vesk::cli {

namespace {

int first_error = 0;

void remember(int error) {
    // Zero means no failure so far, so a failure that left errno at 0 is stored as EIO.
    if (first_error == 0) first_error = error != 0 ? error : EIO;
}

}  // namespace

void write_out(std::string_view text) {
    if (first_error != 0 || text.empty()) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) remember(errno);
}

void flush_out() {
    if (first_error != 0) return;
    errno = 0;
    if (std::fflush(stdout) != 0) remember(errno);
}

int finish_output(int status) {
    errno = 0;
    if (std::fflush(stdout) != 0) remember(errno);
    if (std::ferror(stdout)) remember(errno);
    errno = 0;
    if (std::fclose(stdout) != 0) remember(errno);
    if (first_error == 0) return status;
    std::fprintf(stderr, "vesk-cli: write error: %s\n", std::strerror(first_error));
    return exit_failure;
}

}  // namespace vesk::cli
